/*
 * Each run takes a turn from the shared state when it is constructed. The state answers whether
 * that turn is still the newest, and its conditional setters check the turn themselves.
 */
#include "app/newest_run.h"

#include <mutex>
#include <utility>

NewestRun::NewestRun(RunKind kind) : turn_(Globals().Supersede(kind)) {}

bool NewestRun::Current() const { return Globals().IsCurrent(turn_); }

bool NewestRun::Write(const std::function<void()>& writes) const {
  // One mutex per run kind, indexed by the turn's kind.
  static std::mutex serialised[kRunKinds];
  std::lock_guard lock(serialised[static_cast<size_t>(turn_.kind)]);
  if (!Current()) return false;
  writes();
  return true;
}

bool NewestRun::SetState(AppText field, Text value) const {
  return Globals().SetForRun(turn_, field, std::move(value));
}

bool NewestRun::ReplaceState(AppText field, const Text& expected, Text value) const {
  return Globals().ReplaceForRun(turn_, field, expected, std::move(value));
}
