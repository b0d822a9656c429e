#include "platform/gui/gui_thread.h"

#include "platform/kernel/thread_stop.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// `closed` is only ever set on the GUI thread, so queued work that finds it false can run its
// caller's function: the caller is still waiting and its frame is alive.
std::mutex callMutex;
std::condition_variable callDone;
bool closed = false;

struct PendingCall {
  bool started = false;
  bool done = false;
};

} // namespace

void RunOnGuiThread(const std::function<void()>& work) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  if (QThread::currentThread() == application->thread()) {
    work();
    return;
  }
  const std::shared_ptr<StopSignal> stop = CurrentStopSignal();
  const auto stopped = [stop] { return stop != nullptr && stop->Requested(); };
  auto call = std::make_shared<PendingCall>();
  {
    std::lock_guard lock(callMutex);
    if (closed || stopped()) return;
  }
  // `work` lives in the caller's frame: it is touched only once `started` is set, and the caller
  // leaves before `done` only while `started` is unset.
  QMetaObject::invokeMethod(
      application,
      [call, &work, stopped] {
        {
          std::lock_guard lock(callMutex);
          if (closed || stopped()) return;
          call->started = true;
        }
        work();
        std::lock_guard lock(callMutex);
        call->done = true;
        callDone.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(callMutex);
  callDone.wait(lock, [&] { return call->done || closed || (!call->started && stopped()); });
}

void CloseGuiThreadCalls() {
  std::lock_guard lock(callMutex);
  closed = true;
  callDone.notify_all();
}

void ReleaseStoppedGuiThreadCallers() {
  std::lock_guard lock(callMutex);
  callDone.notify_all();
}
