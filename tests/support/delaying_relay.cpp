/*
 * Relays loopback TCP connections to a target port while adding delay. Each client waits one round
 * trip before the relay connects to the target. Each piece read in either direction is sent on
 * half a round trip after it arrived. mutex_ guards stopping_, openSockets_ and threads_. The
 * destructor sets stopping_, shuts every open socket to end blocked reads, wakes every wait, stops
 * the listener and joins the relay threads.
 */
#include "support/delaying_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

// Bytes on their way, due at the far end at a set time; an empty piece stands for the end.
struct Piece {
  Clock::time_point due;
  std::string bytes;
};

} // namespace

DelayingRelay::DelayingRelay(int targetPort, std::chrono::milliseconds roundTrip)
    : targetPort_(targetPort), roundTrip_(roundTrip) {}

DelayingRelay::~DelayingRelay() {
  {
    std::lock_guard lock(mutex_);
    // Once stopping_ is set, Accepted closes any new client instead of starting a thread for it.
    stopping_ = true;
    for (int socket : openSockets_) ::shutdown(socket, SHUT_RDWR);
  }
  stopped_.notify_all();
  listener_.Stop();
  for (auto& thread : threads_) thread.join();
}

std::string DelayingRelay::HostAndPort() const {
  return "127.0.0.1:" + std::to_string(listener_.Port());
}

void DelayingRelay::Accepted(int client) {
  std::lock_guard lock(mutex_);
  if (stopping_) {
    ::close(client);
    return;
  }
  openSockets_.push_back(client);
  threads_.emplace_back([this, client] { Relay(client); });
}

void DelayingRelay::Relay(int client) {
  int server = -1;
  // The connect is held back a full round trip; a stop during that wait skips connecting entirely.
  if (WaitUnlessStopping(Clock::now() + roundTrip_)) {
    server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = Loopback(targetPort_);
    std::lock_guard lock(mutex_);
    // stopping_ is checked again under the lock, so a socket connected during shutdown never joins
    // openSockets_ after the destructor has shut the others down.
    if (stopping_ ||
        ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
      ::close(server);
      server = -1;
    } else {
      openSockets_.push_back(server);
    }
  }
  if (server >= 0) {
    // With Nagle's algorithm off, small pieces are sent when due rather than held back and
    // batched.
    const int on = 1;
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Client-to-server runs on the new thread and server-to-client runs here; the lambda captures
    // by reference, so it is joined before the sockets are closed.
    std::thread upstream([&] { Forward(client, server); });
    Forward(server, client);
    upstream.join();
  }
  std::lock_guard lock(mutex_);
  // After a failed or skipped connect, server is -1 and only the client is closed.
  for (int socket : {client, server}) {
    if (socket < 0) continue;
    std::erase(openSockets_, socket);
    ::close(socket);
  }
}

// Reads on this thread and writes each piece half a round trip after it arrived on another, so
// that a slow write never holds back the reading.
void DelayingRelay::Forward(int from, int to) {
  std::mutex queueMutex;
  std::condition_variable queued;
  std::deque<Piece> pieces;
  // Set when recv fails; the writer then quits without sending what is still queued.
  bool broken = false;

  std::thread writer([&] {
    for (;;) {
      Piece piece;
      {
        std::unique_lock lock(queueMutex);
        queued.wait(lock, [&] { return !pieces.empty() || broken; });
        if (broken) return;
        piece = std::move(pieces.front());
        pieces.pop_front();
      }
      // Pieces arrive in order with due times that never decrease, so waiting for each in turn
      // keeps their original spacing; a stop ends the writer.
      if (!WaitUnlessStopping(piece.due)) return;
      // An empty piece marks the end of the stream and is passed on as a half-close.
      if (piece.bytes.empty()) {
        ::shutdown(to, SHUT_WR);
        return;
      }
      for (std::string_view rest = piece.bytes; !rest.empty();) {
        const long sent = ::send(to, rest.data(), rest.size(), MSG_NOSIGNAL);
        // If a send fails, shutting down the source makes the reader's recv return so both loops
        // can end.
        if (sent <= 0) {
          ::shutdown(from, SHUT_RDWR);
          return;
        }
        rest.remove_prefix(static_cast<std::size_t>(sent));
      }
    }
  });

  // For example, with a 100 ms round trip each piece waits 50 ms in each direction, so a request
  // and its answer add 100 ms on top of the 100 ms before connecting.
  const auto oneWay = roundTrip_ / 2;
  char buffer[65536];
  for (;;) {
    const long received = ::recv(from, buffer, sizeof buffer, 0);
    std::lock_guard lock(queueMutex);
    if (received < 0) {
      broken = true;
      ::shutdown(to, SHUT_RDWR);
    } else {
      // std::max turns a received count of 0 (end of stream) into an empty piece.
      pieces.push_back({Clock::now() + oneWay, std::string(buffer, std::max(received, 0L))});
    }
    queued.notify_one();
    // The writer has already been notified when the loop ends on end of stream or error.
    if (received <= 0) break;
  }
  writer.join();
}

// Returns false as soon as stopping_ is set, and true once the deadline passes without a stop.
bool DelayingRelay::WaitUnlessStopping(Clock::time_point until) {
  std::unique_lock lock(mutex_);
  stopped_.wait_until(lock, until, [this] { return stopping_; });
  return !stopping_;
}

} // namespace testing_support
