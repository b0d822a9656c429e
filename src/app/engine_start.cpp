#include "app/engine_start.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/fs/special_folders.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"

#include <atomic>

namespace {

constexpr int kWaitMilliseconds = 5;

// Starts begun and not yet ended; shared by the window's thread and the starting workers.
std::atomic<int> startsUnderWay = 0;

std::atomic<std::chrono::milliseconds> waitLimit{std::chrono::seconds(30)};

void EngineStartThread(std::intptr_t) {
  // The start loads libraries and writes files, which would compete with the window's showing.
  // The question is answered on the window's thread once it is back in its message loop, with the
  // window shown; the start goes on then, whatever the answer.
  (void)IsWindowOpen(main_window::kWindow);
  // Without a temporary folder the engine's folder would be a bare name, found in whatever folder
  // the program was started from: nothing is unpacked, bound or started from there.
  const Text temporaryFolder = GetSpecialFolder(SPECIAL_FOLDER_TEMP);
  if (const auto engine = Globals().EngineObject(); engine && !temporaryFolder.empty())
    engine->Init(temporaryFolder + "xldld", 1, 1, 1);
  --startsUnderWay;
}

} // namespace

void BeginEngineStart() {
  ++startsUnderWay;
  if (!StartThread(EngineStartThread)) EngineStartThread(0);
}

bool WaitForEngineStart() {
  const auto deadline = std::chrono::steady_clock::now() + waitLimit.load();
  while (startsUnderWay > 0) {
    if (!IsWindowOpen(main_window::kWindow) || std::chrono::steady_clock::now() >= deadline)
      return false;
    DelayWithEvents(kWaitMilliseconds);
  }
  return true;
}

std::chrono::milliseconds SetEngineStartWaitLimit(std::chrono::milliseconds limit) {
  return waitLimit.exchange(limit);
}
