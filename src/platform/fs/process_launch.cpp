/*
 * Starts another program directly through posix_spawn or posix_spawnp, with the given argument
 * vector, this process's environment, and every signal reset to its default and unblocked in the
 * child. After a successful start the child is reaped by waitpid, either before returning or on a
 * detached thread, so it does not stay a zombie.
 */
#include "platform/fs/process_launch.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

void WaitFor(pid_t child) {
  // A wait interrupted by a signal is started again; any other failure ends the wait. The child's
  // exit status is not kept.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The child starts with every signal at its default and none blocked, whatever this process
// ignores or blocks for itself.
class CleanSignalAttributes {
public:
  CleanSignalAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~CleanSignalAttributes() { posix_spawnattr_destroy(&attributes_); }
  CleanSignalAttributes(const CleanSignalAttributes&) = delete;
  CleanSignalAttributes& operator=(const CleanSignalAttributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

private:
  posix_spawnattr_t attributes_;
};

} // namespace

bool LaunchProgram(const std::string& program, const std::vector<std::string>& arguments,
                   ProgramLookup lookup, Completion completion) {
  if (program.empty() || arguments.empty()) return false;
  std::vector<char*> argv;
  // The spawn call takes non-const pointers, but these only point into `arguments`, which lives
  // unchanged until the call returns. The closing null pointer ends the vector as exec expects.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const CleanSignalAttributes attributes;
  pid_t child = 0;
  // SearchPath looks a name without a slash up in PATH; ExactPath takes the name as given,
  // relative to the current folder when it has no leading slash.
  const int result =
      lookup == ProgramLookup::SearchPath
          ? posix_spawnp(&child, program.c_str(), nullptr, attributes.get(), argv.data(), environ)
          : posix_spawn(&child, program.c_str(), nullptr, attributes.get(), argv.data(), environ);
  // The spawn functions return an error number instead of setting errno; on any nonzero result no
  // child exists to be reaped.
  if (result != 0) return false;
  if (completion == Completion::Wait) WaitFor(child);
  else std::thread(WaitFor, child).detach();
  return true;
}
