#pragma once
// Which bytes of a task are still to be asked for: the spans to ask for again (a connection's
// unreceived rest, a retry after its pause) and the front of the file not yet handed out, cut
// into pieces by piece_sizes.h.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

struct Piece {
  std::int64_t start;
  std::int64_t end; // exclusive; -1 when the length is unknown
  int failures;
  std::chrono::steady_clock::time_point notBefore;
  std::int64_t furthest = 0; // the furthest an attempt at this piece has come
};

class RangePlan {
public:
  using Clock = std::chrono::steady_clock;

  explicit RangePlan(std::int64_t pieceBytes) : pieceBytes_(pieceBytes) {}

  // Nothing to ask for, nothing handed out.
  void Clear();
  // A file of `total` bytes over `connections`, of which the bytes before `handedOut` are taken.
  void Begin(std::int64_t total, std::int64_t handedOut, int connections);
  [[nodiscard]] int Connections() const { return connections_; }
  // Fewer connections from now on, at least one; never more than before.
  void Narrow(int connections);

  // A span to ask for again, not before its `notBefore`.
  void AskAgain(const Piece& piece);
  // A span given back whose time has come; nothing when none.
  [[nodiscard]] std::optional<Piece> TakeReady(Clock::time_point now);
  // The next piece of the bytes not yet handed out; nothing when all are.
  [[nodiscard]] std::optional<Piece> CutNext(Clock::time_point now);
  // Every byte has been handed out and none waits to be asked for again.
  [[nodiscard]] bool AllHandedOut() const;

private:
  const std::int64_t pieceBytes_;
  std::int64_t total_ = 0;
  std::int64_t unassigned_ = 0; // where the bytes not yet asked for begin
  int connections_ = 1;
  std::vector<Piece> waiting_;
};
