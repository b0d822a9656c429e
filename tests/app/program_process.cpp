/*
 * Starts ORVANE_PROGRAM as a child process with posix_spawnp and follows it to its end. The
 * constructor builds the child's environment and arguments, sends its standard error to a file in
 * the sandbox, and keeps the process id only when the spawn succeeds. Ended, WaitForEnd and
 * EndWith reap the child with waitpid and keep the wait status in status_, so later calls return
 * it without waiting again. The destructor kills and reaps a child that still runs.
 */
#include "program_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace app_test {

ProgramProcess::ProgramProcess(const testing_support::Sandbox& sandbox,
                               const std::string& errorFile,
                               const std::vector<std::string>& launcher)
    : errorOutput_(sandbox.root() / errorFile) {
  // These strings must outlive the spawn call, because the environment vector points into them.
  const std::string dataFolder = "ORVANE_DATA_DIR=" + sandbox.dataDir().string();
  const std::string temporaryFolder = "ORVANE_TEMP_DIR=" + sandbox.tempDir().string();
  std::vector<char*> environment;
  // Inherited values of the two variables are dropped, so the sandbox's folders are the only ones
  // the child sees.
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    if (!text.starts_with("ORVANE_DATA_DIR=") && !text.starts_with("ORVANE_TEMP_DIR="))
      environment.push_back(*variable);
  }
  environment.push_back(const_cast<char*>(dataFolder.c_str()));
  environment.push_back(const_cast<char*>(temporaryFolder.c_str()));
  environment.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard error goes to the file, which is created or emptied and is readable only
  // by its owner.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorOutput_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  // Launcher words come first and the program path last; without a launcher, argv[0] is the
  // program itself.
  for (const std::string& word : launcher) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(ORVANE_PROGRAM));
  argv.push_back(nullptr);
  pid_t child = 0;
  // On failure id_ stays -1, so Started is false and no later call waits for or signals anything.
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environment.data()) == 0)
    id_ = child;
  posix_spawn_file_actions_destroy(&actions);
}

ProgramProcess::~ProgramProcess() {
  if (Started() && !Ended()) EndWith(SIGKILL);
}

std::optional<int> ProgramProcess::Ended() {
  int status = 0;
  // With WNOHANG waitpid returns at once, and only a return equal to id_ means the child has
  // ended.
  if (!status_ && Started() && waitpid(id_, &status, WNOHANG) == id_) status_ = status;
  return status_;
}

int ProgramProcess::WaitForEnd() {
  int status = 0;
  // A wait interrupted by a signal is retried; any other error stores -1 so the loop ends.
  while (!status_ && Started()) {
    if (waitpid(id_, &status, 0) == id_) status_ = status;
    else if (errno != EINTR) status_ = -1;
  }
  return status_.value_or(-1);
}

int ProgramProcess::EndWith(int signal) {
  // A child that has already been reaped is not signalled again.
  if (!Ended()) kill(id_, signal);
  return WaitForEnd();
}

std::string ProgramProcess::ErrorOutput() const {
  std::ifstream in(errorOutput_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// For example, a normal exit with 1 gives "exit code 1" and a kill gives "signal 9".
std::string DescribeEnd(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

} // namespace app_test
