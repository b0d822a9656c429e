/*
 * Tracks a task's bytes still to request: given-back spans waiting for their time, and a front
 * offset up to which the file is cut into pieces; handing out is done only when both are
 * exhausted.
 */
#include "outside/xldl/range_plan.h"

#include "outside/xldl/piece_sizes.h"

#include <algorithm>

void RangePlan::Clear() {
  waiting_.clear();
  total_ = 0;
  unassigned_ = 0;
  connections_ = 1;
}

void RangePlan::Begin(std::int64_t total, std::int64_t handedOut, int connections) {
  total_ = total;
  unassigned_ = handedOut;
  connections_ = connections;
}

void RangePlan::Narrow(int connections) { connections_ = std::clamp(connections, 1, connections_); }

void RangePlan::AskAgain(const Piece& piece) { waiting_.push_back(piece); }

// Takes the first waiting span in the order given back whose time has come, not the one due
// earliest.
std::optional<Piece> RangePlan::TakeReady(Clock::time_point now) {
  const auto ready = std::find_if(waiting_.begin(), waiting_.end(),
                                  [now](const Piece& piece) { return piece.notBefore <= now; });
  if (ready == waiting_.end()) return std::nullopt;
  const Piece piece = *ready;
  waiting_.erase(ready);
  return piece;
}

std::optional<Piece> RangePlan::CutNext(Clock::time_point now) {
  if (unassigned_ >= total_) return std::nullopt;
  // Pieces shrink with the rest: 10 MiB left over 4 connections with 1 MiB pieces gives 2.5 MiB.
  const std::int64_t size = NextPieceSize(total_ - unassigned_, connections_, pieceBytes_);
  const Piece piece{unassigned_, unassigned_ + size, 0, now};
  unassigned_ += size;
  return piece;
}

bool RangePlan::AllHandedOut() const { return waiting_.empty() && unassigned_ >= total_; }
