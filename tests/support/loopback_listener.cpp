#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace testing_support {

LoopbackListener::LoopbackListener(OnAccepted onAccepted) : onAccepted_(std::move(onAccepted)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // On any failure the socket is closed and the constructor throws before a thread starts.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  wakeUp_ = ::eventfd(0, EFD_CLOEXEC);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackListener::~LoopbackListener() {
  Stop();
  ::close(listener_);
  ::close(wakeUp_);
}

void LoopbackListener::Stop() {
  if (!acceptThread_.joinable()) return;
  const std::uint64_t one = 1;
  (void)!::write(wakeUp_, &one, sizeof one);
  acceptThread_.join();
}

void LoopbackListener::AcceptLoop() {
  for (;;) {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {wakeUp_, POLLIN, 0}};
    // A wake-up wins: once the eventfd is readable the loop returns even if connections are still
    // pending. A poll error also ends the loop.
    if (::poll(watched, 2, -1) < 0 || (watched[1].revents & POLLIN) != 0) return;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is skipped and the loop waits again.
    if (socket < 0) continue;
    // Pieces go out in separate writes; without this each would wait for the peer's delayed
    // acknowledgement.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    onAccepted_(socket);
  }
}

} // namespace testing_support
