#pragma once
// The real program (ORVANE_PROGRAM) as a process of its own, in a sandbox.

#include "support/sandbox.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace app_test {

class ProgramProcess {
public:
  // Starts the program with this process's environment, but with the sandbox's data and temporary
  // folders, so that programs in several sandboxes can be started from several threads. Its error
  // output goes to the named file in the sandbox's root. A launcher (a command, looked for on the
  // PATH, and its arguments) starts the program as its last argument instead.
  explicit ProgramProcess(const testing_support::Sandbox& sandbox,
                          const std::string& errorFile = "errors.txt",
                          const std::vector<std::string>& launcher = {});
  // A process that still runs is killed and waited for.
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  [[nodiscard]] bool Started() const { return id_ > 0; }
  [[nodiscard]] pid_t Id() const { return id_; }

  // Nothing while the process runs; once it has ended, its wait status.
  std::optional<int> Ended();
  // Waits for the end and gives the wait status.
  int WaitForEnd();
  // Sends the signal, then waits for the end and gives the wait status.
  int EndWith(int signal);

  [[nodiscard]] std::string ErrorOutput() const;

private:
  std::filesystem::path errorOutput_;
  pid_t id_ = -1;
  std::optional<int> status_;
};

// The wait status in words ("exit code 1", "signal 7"), for messages.
std::string DescribeEnd(int status);

} // namespace app_test
