#include "platform/gui/fatal_error_box.h"

#include "platform/gui/dialogs.h"
#include "platform/kernel/fatal_error.h"
#include "platform/kernel/gbk_literal.h"

#include <atomic>
#include <new>

namespace {

void ShowFatalErrorBox(const Text& title, const Text& message) {
  // A fault while the box is being shown (memory running out again) ends the program without a
  // second box.
  static std::atomic<bool> showing = false;
  if (showing.exchange(true)) return;
  ShowMessageDialog({.title = title, .message = message, .buttons = {"确定"_gbk}});
}

void OutOfMemory() { EndProgramWithError("运行时出错!"_gbk); }

} // namespace

void InstallFatalErrorBox() {
  SetFatalErrorPresenter(ShowFatalErrorBox);
  std::set_new_handler(OutOfMemory);
}
