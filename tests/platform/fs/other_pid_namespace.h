#pragma once
// A process of this test in a pid namespace of its own, as a writer in a container or a sandbox
// is: its process number there names no process of the test's namespace.

#include <functional>
#include <string>
#include <sys/types.h>

namespace fs_test {

class ProcessInOtherPidNamespace {
public:
  // Runs the work in a child process in a new pid namespace (and a new user namespace where this
  // process may not make the first alone); the work's result is the child's exit code.
  explicit ProcessInOtherPidNamespace(const std::function<int()>& work);
  // Ends the child when it still runs.
  ~ProcessInOtherPidNamespace();
  ProcessInOtherPidNamespace(const ProcessInOtherPidNamespace&) = delete;
  ProcessInOtherPidNamespace& operator=(const ProcessInOtherPidNamespace&) = delete;

  // Why the work could not be started so; empty when it runs.
  [[nodiscard]] const std::string& WhyNot() const { return whyNot_; }
  // The work's process number in its namespace.
  [[nodiscard]] pid_t InnerId() const { return innerId_; }
  // Waits for the end: the work's exit code, or -1 when it did not end by itself.
  int Wait();

private:
  pid_t child_ = -1;
  pid_t innerId_ = -1;
  std::string whyNot_;
};

} // namespace fs_test
