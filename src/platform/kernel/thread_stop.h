#pragma once
// A cooperative stop request that a worker thread carries. Whoever started the worker asks for
// the stop; the worker's long waits and blocking requests look at it and end early, and the
// worker itself checks it between its steps.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class StopSignal {
public:
  void Request();
  bool Requested() const;
  // Waits until the time has passed or the stop is asked for; true when it was asked for.
  bool WaitFor(std::chrono::milliseconds time);
  // Runs the work unless the stop has been asked for, holding off a request meanwhile, so that
  // the one who asks knows the work is either done or will not be. Keep the work short: the
  // asking thread waits for it.
  bool RunUnlessRequested(const std::function<void()>& work);

private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false;
};

// The signal of the calling thread; threads that were never given one have none and are never
// asked to stop.
void SetCurrentStopSignal(std::shared_ptr<StopSignal> signal);
std::shared_ptr<StopSignal> CurrentStopSignal();

bool CurrentThreadStopRequested();
// On a thread without a signal the work always runs.
bool RunUnlessCurrentThreadStopped(const std::function<void()>& work);
