#include "lock_holding_process.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

LockHoldingProcess::LockHoldingProcess(const std::filesystem::path& path) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    // Ends with the test, however the test ends. Only calls that are safe in a child of a process
    // with threads.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const char held = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &held, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char held = 'n';
  holding_ = child_ > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
  close(ready[0]);
}

LockHoldingProcess::~LockHoldingProcess() { End(); }

void LockHoldingProcess::End() {
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  waitpid(child_, nullptr, 0);
  child_ = -1;
  holding_ = false;
}

} // namespace testing_support
