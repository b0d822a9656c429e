#pragma once
// A TCP relay on 127.0.0.1 and a free port in front of a port of this machine, that makes the
// server behind it look far away: every byte takes half the round trip to pass, each way, and a
// new connection passes nothing until a whole round trip after it was accepted, as a TCP
// handshake over that distance would take. What goes through is not looked at, so TLS passes.

#include "support/loopback_listener.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class DelayingRelay {
public:
  DelayingRelay(int targetPort, std::chrono::milliseconds roundTrip);
  ~DelayingRelay();
  DelayingRelay(const DelayingRelay&) = delete;
  DelayingRelay& operator=(const DelayingRelay&) = delete;

  // "127.0.0.1:port" of the relay.
  std::string HostAndPort() const;

private:
  void Accepted(int client);
  void Relay(int client);
  void Forward(int from, int to);
  bool WaitUnlessStopping(std::chrono::steady_clock::time_point until);

  int targetPort_;
  std::chrono::milliseconds roundTrip_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::vector<int> openSockets_;
  // Last, so that it starts once all it calls on is ready.
  LoopbackListener listener_{[this](int client) { Accepted(client); }};
};

} // namespace testing_support
