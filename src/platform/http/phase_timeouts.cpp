/*
 * Folds WinHTTP's four phase limits into one connect bound and one stall bound.
 */
#include "platform/http/phase_timeouts.h"

namespace http {

namespace {

bool IsNoLimit(int milliseconds) { return milliseconds == 0 || milliseconds == -1; }

} // namespace

long ConnectLimitMs(const PhaseTimeouts& timeouts) {
  if (IsNoLimit(timeouts.connect)) return 0;
  // Resolve time adds to connect: 5000 and 60000 give 65000; an unlimited connect stays 0 whatever
  // resolve holds.
  return static_cast<long>(timeouts.connect) + (IsNoLimit(timeouts.resolve) ? 0 : timeouts.resolve);
}

long StallLimitMs(const PhaseTimeouts& timeouts) {
  if (!IsNoLimit(timeouts.receive)) return timeouts.receive;
  return IsNoLimit(timeouts.send) ? 0 : timeouts.send;
}

} // namespace http
