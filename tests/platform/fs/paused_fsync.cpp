/*
 * Replaces fsync for the test program; after PauseNextFsync, one call signals a pipe and blocks on
 * another, then calls the kernel directly.
 */
#include "paused_fsync.h"

#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> reachedPipe{-1};
std::atomic<int> goOnPipe{-1};

} // namespace

namespace fs_test {

void PauseNextFsync(int reached, int goOn) {
  // goOnPipe is set first, so an fsync that sees reachedPipe also sees goOnPipe.
  goOnPipe = goOn;
  reachedPipe = reached;
}

} // namespace fs_test

extern "C" int fsync(int descriptor) {
  if (const int reached = reachedPipe.exchange(-1); reached >= 0) {
    char byte = 'r';
    (void)!write(reached, &byte, 1);
    (void)!read(goOnPipe, &byte, 1);
  }
  return static_cast<int>(syscall(SYS_fsync, descriptor));
}
