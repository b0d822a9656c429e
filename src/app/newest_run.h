#pragma once
// One run of a worker whose results count only while it is the newest run of its kind: a lookup,
// an account query. Every write of a run to the window or the program's state goes through it and
// happens only while no newer run of its kind has begun.

#include "app/app_state.h"

#include <functional>

class NewestRun {
public:
  // Begins the run, superseding any of its kind that still runs.
  explicit NewestRun(RunKind kind);

  bool Current() const;
  // Runs the writes unless a newer run of the kind has begun; false when it has. The writes of all
  // runs of a kind are serialised, so that a newer run has no older write land behind its own;
  // the lock is taken by workers only, never by the window's thread, which carries out their
  // control calls.
  bool Write(const std::function<void()>& writes) const;
  // Sets the field only while the run is the current one.
  bool SetState(AppText field, Text value) const;
  // Sets the field only while the run is the current one and the field still holds `expected`.
  bool ReplaceState(AppText field, const Text& expected, Text value) const;

private:
  RunTurn turn_;
};
