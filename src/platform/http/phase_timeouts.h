#pragma once
// WinHTTP's four time limits and how they bound one exchange.

namespace http {

// Milliseconds for name resolution, connecting, sending and receiving; 0 or -1 mean no limit. The
// defaults are WinHTTP's.
struct PhaseTimeouts {
  int resolve = 0;
  int connect = 60'000;
  int send = 30'000;
  int receive = 30'000;
};

// The resolve and connect limits bound making the connection together; 0: no limit.
long ConnectLimitMs(const PhaseTimeouts& timeouts);
// The receive limit, else the send limit, bounds any wait for a byte to move and the wait for the
// whole headers of a response; 0: no limit.
long StallLimitMs(const PhaseTimeouts& timeouts);

} // namespace http
