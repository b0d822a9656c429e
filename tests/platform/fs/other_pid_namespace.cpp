#include "other_pid_namespace.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs_test {

namespace {

// A number that no process of this namespace has, from the top of the range down.
pid_t FreeProcessNumber() {
  for (pid_t candidate = 32000; candidate > 1000; --candidate)
    if (kill(candidate, 0) != 0 && errno == ESRCH) return candidate;
  return -1;
}

bool WriteText(const char* path, const std::string& text) {
  const int file = open(path, O_WRONLY | O_CLOEXEC);
  if (file < 0) return false;
  const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(file) == 0 && written;
}

// Keeps the caller's own user and group inside, so that its files are its own.
bool EnterOwnUserNamespace(const std::string& userMap, const std::string& groupMap) {
  return unshare(CLONE_NEWUSER) == 0 && WriteText("/proc/self/uid_map", userMap) &&
         WriteText("/proc/self/setgroups", "deny") && WriteText("/proc/self/gid_map", groupMap);
}

[[noreturn]] void Fail(int report, const char* step) {
  const std::string reason = std::string(step) + ": " + std::strerror(errno);
  (void)!write(report, reason.data(), reason.size());
  _exit(125);
}

// Waits for the child and ends with its exit code.
[[noreturn]] void EndAsTheChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
}

} // namespace

ProcessInOtherPidNamespace::ProcessInOtherPidNamespace(const std::function<int()>& work) {
  innerId_ = FreeProcessNumber();
  if (innerId_ < 0) {
    whyNot_ = "no free process number";
    return;
  }
  const std::string userMap = std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1";
  const std::string groupMap = std::to_string(getgid()) + " " + std::to_string(getgid()) + " 1";
  const std::string lastId = std::to_string(innerId_ - 1);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    whyNot_ = "no pipe";
    return;
  }
  child_ = fork();
  if (child_ == 0) {
    close(report[0]);
    if (unshare(CLONE_NEWPID) != 0 &&
        (errno != EPERM || !EnterOwnUserNamespace(userMap, groupMap) || unshare(CLONE_NEWPID) != 0))
      Fail(report[1], "unshare (a pid namespace)");
    // The first child is the namespace's first process; it hands out the chosen number next.
    const pid_t first = fork();
    if (first < 0) Fail(report[1], "fork");
    if (first > 0) EndAsTheChild(first);
    // When the namespace's first process ends, every process in it ends: so they all end with the
    // child that this object kills.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail(report[1], "prctl");
    if (!WriteText("/proc/sys/kernel/ns_last_pid", lastId))
      Fail(report[1], "choosing the process number");
    const pid_t worker = fork();
    if (worker < 0) Fail(report[1], "fork");
    if (worker > 0) EndAsTheChild(worker);
    if (getpid() != innerId_) Fail(report[1], "the namespace gave another process number");
    (void)!write(report[1], "k", 1);
    close(report[1]);
    _exit(work());
  }
  close(report[1]);
  char buffer[256];
  std::string answer;
  for (ssize_t got; child_ > 0 && (got = read(report[0], buffer, sizeof buffer)) > 0;) {
    answer.append(buffer, static_cast<size_t>(got));
    if (answer == "k") break;
  }
  close(report[0]);
  if (child_ < 0) whyNot_ = "no child process";
  else if (answer != "k") whyNot_ = "no pid namespace here: " + answer;
}

ProcessInOtherPidNamespace::~ProcessInOtherPidNamespace() {
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  waitpid(child_, nullptr, 0);
}

int ProcessInOtherPidNamespace::Wait() {
  int status = 0;
  if (child_ <= 0 || waitpid(child_, &status, 0) != child_) return -1;
  child_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace fs_test
