#include "platform/gui/threads.h"

#include "platform/gui/gui_thread.h"
#include "platform/kernel/thread_stop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The workers that run, each with the signal that asks it to stop. Never destroyed: workers
// leave it as they end, which may be while the process ends.
struct Workers {
  std::mutex mutex;
  std::condition_variable oneEnded;
  std::map<ThreadHandle, std::shared_ptr<StopSignal>> running;
  ThreadHandle lastHandle = 0;
};

Workers& RunningWorkers() {
  static auto* workers = new Workers;
  return *workers;
}

} // namespace

bool StartThread(ThreadRoutine routine, std::intptr_t parameter, ThreadHandle* handleHolder) {
  if (routine == nullptr) return false;
  Workers& workers = RunningWorkers();
  auto signal = std::make_shared<StopSignal>();
  ThreadHandle handle = 0;
  {
    // A worker that has been asked to stop starts nothing more. Checked under the lock that
    // StopAllThreads asks under, so that no worker slips past it.
    std::lock_guard lock(workers.mutex);
    if (CurrentThreadStopRequested()) return false;
    handle = ++workers.lastHandle;
    workers.running[handle] = signal;
  }
  try {
    std::thread([routine, parameter, signal, handle, &workers] {
      SetCurrentStopSignal(signal);
      routine(parameter);
      SetCurrentStopSignal(nullptr);
      std::lock_guard lock(workers.mutex);
      workers.running.erase(handle);
      workers.oneEnded.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(workers.mutex);
    workers.running.erase(handle);
    return false;
  }
  if (handleHolder != nullptr) *handleHolder = handle;
  return true;
}

bool RequestThreadStop(ThreadHandle handle) {
  Workers& workers = RunningWorkers();
  std::shared_ptr<StopSignal> signal;
  {
    std::lock_guard lock(workers.mutex);
    const auto found = workers.running.find(handle);
    if (found == workers.running.end()) return false;
    signal = found->second;
  }
  signal->Request();
  ReleaseStoppedGuiThreadCallers();
  return true;
}

void StopAllThreads() {
  Workers& workers = RunningWorkers();
  {
    std::lock_guard lock(workers.mutex);
    for (const auto& [handle, signal] : workers.running) signal->Request();
  }
  ReleaseStoppedGuiThreadCallers();
  std::unique_lock lock(workers.mutex);
  workers.oneEnded.wait(lock, [&] { return workers.running.empty(); });
}

void DelayWithEvents(int milliseconds) {
  if (milliseconds <= 0) return;
  if (const auto signal = CurrentStopSignal()) {
    signal->WaitFor(std::chrono::milliseconds(milliseconds));
    return;
  }
  if (QCoreApplication::instance() == nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
  QEventLoop loop;
  while (!deadline.hasExpired()) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    wake.start(std::chrono::milliseconds(deadline.remainingTime()));
    // Once the program's message loop has been told to end, Qt ends every nested loop of the GUI
    // thread and refuses to start new ones. The wait then handles one batch of events at a time,
    // so that it still lasts its time and workers' calls are still answered.
    if (loop.exec() != 0) loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void ProcessEvents() { QCoreApplication::processEvents(); }
