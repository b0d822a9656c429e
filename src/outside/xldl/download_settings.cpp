/*
 * Reads each download setting from its environment variable, keeping the struct's default when the
 * variable is unset, not a whole decimal number, or outside that setting's bounds.
 */
#include "outside/xldl/download_settings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace {

// The variable's value when it is a whole number within the bounds; else the fallback.
std::int64_t NumberFromEnvironment(const char* name, std::int64_t fallback, std::int64_t lowest,
                                   std::int64_t highest) {
  const char* value = std::getenv(name);
  if (value == nullptr) return fallback;
  const std::string_view text(value);
  std::int64_t number = 0;
  // from_chars takes no leading spaces or plus sign, and the end check rejects trailing text:
  // "12ms" parses 12 but stops at 'm', so the fallback is used.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < lowest ||
      number > highest)
    return fallback;
  return number;
}

} // namespace

DownloadSettings ReadDownloadSettings() {
  const DownloadSettings defaults;
  DownloadSettings settings;
  // The bounds keep the value within int, so the narrowing cast cannot overflow.
  settings.maxConnections = static_cast<int>(
      NumberFromEnvironment("ORVANE_XLDL_CONNECTIONS", defaults.maxConnections, 1, 64));
  settings.pieceBytes = NumberFromEnvironment("ORVANE_XLDL_PIECE_BYTES", defaults.pieceBytes, 1024,
                                              std::int64_t{1} << 30);
  // Accepted from 100 ms up to 86,400,000 ms, one day.
  settings.stallLimit = std::chrono::milliseconds(NumberFromEnvironment(
      "ORVANE_XLDL_STALL_MS", defaults.stallLimit.count(), 100, 24 * 3600 * 1000));
  settings.retries =
      static_cast<int>(NumberFromEnvironment("ORVANE_XLDL_RETRIES", defaults.retries, 0, 100));
  settings.retryPause = std::chrono::milliseconds(NumberFromEnvironment(
      "ORVANE_XLDL_RETRY_PAUSE_MS", defaults.retryPause.count(), 0, 600 * 1000));
  return settings;
}
