/*
 * Ends the program after showing a message, through an installed presenter if there is one, else
 * on standard error.
 */
#include "platform/kernel/fatal_error.h"

#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/gbk_utf8.h"

#include <atomic>
#include <string>
#include <unistd.h>

namespace {

// Atomic, so a presenter installed on one thread is seen without a data race by another that
// fails.
std::atomic<FatalErrorPresenter> installedPresenter{nullptr};

void WriteToStandardError(const Text& message) {
  // GBK text is turned into UTF-8 for the terminal. A failed or zero-byte write gives up; partial
  // writes are resumed.
  const std::string line = GbkToUtf8(message) + "\n";
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t result = write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (result <= 0) return;
    written += static_cast<size_t>(result);
  }
}

} // namespace

void SetFatalErrorPresenter(FatalErrorPresenter presenter) { installedPresenter = presenter; }

void EndProgramWithError(const Text& message) {
  if (const FatalErrorPresenter presenter = installedPresenter.load()) {
    presenter("错误"_gbk, message);
  } else {
    WriteToStandardError(message);
  }
  // _exit skips atexit handlers and static destructors, so nothing else runs after the message.
  _exit(255);
}
