#pragma once
// A listening socket on 127.0.0.1 and a free port, for the servers that run inside a test process.
// A thread of its own accepts connections and hands each to the owner's callback, with
// TCP_NODELAY set, until the listener stops.

#include <functional>
#include <thread>

namespace testing_support {

class LoopbackListener {
public:
  using OnAccepted = std::function<void(int socket)>;

  explicit LoopbackListener(OnAccepted onAccepted);
  // Stops, when the owner has not yet.
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int Port() const { return port_; }
  // Accepts no more: once this returns, the callback is not running and is not called again.
  void Stop();

private:
  void AcceptLoop();

  OnAccepted onAccepted_;
  int listener_ = -1;
  int wakeUp_ = -1;
  int port_ = 0;
  std::thread acceptThread_;
};

} // namespace testing_support
