#include "platform/gui/threads.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

bool StartThread(ThreadRoutine routine, std::intptr_t parameter, ThreadHandle* handleHolder) {
  static std::atomic<ThreadHandle> lastHandle{0};
  if (routine == nullptr) return false;
  try {
    std::thread(routine, parameter).detach();
  } catch (const std::system_error&) {
    return false;
  }
  if (handleHolder != nullptr) *handleHolder = ++lastHandle;
  return true;
}

void DelayWithEvents(int milliseconds) {
  if (milliseconds <= 0) return;
  if (QCoreApplication::instance() == nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

void ProcessEvents() { QCoreApplication::processEvents(); }
