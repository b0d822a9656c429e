/*
 * Runs the current test again in a child process that plays a role, and lets the test and the
 * child trade one-byte messages. The constructor spawns this same program filtered to the running
 * test, with one extra environment variable naming the role, and passes it one end of a Unix
 * stream socket pair as descriptor 3. The test side then uses Send, Receive and WaitForExit on its
 * end, while the child uses the role functions on descriptor 3. Every read, write and poll is
 * retried when a signal interrupts it.
 */
#include "role_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace app_test {

namespace {

// The descriptor on which the process in its role talks with the test.
constexpr int kRoleChannel = 3;

// Gives true only when poll reports the channel readable; a closed peer also counts as readable,
// so the read that follows returns nothing.
bool ReadyWithin(int channel, int milliseconds) {
  pollfd entry{channel, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&entry, 1, milliseconds)) < 0 && errno == EINTR) {
  }
  return ready > 0;
}

std::optional<char> ReadMessage(int channel) {
  char message = 0;
  ssize_t count = 0;
  while ((count = recv(channel, &message, 1, 0)) < 0 && errno == EINTR) {
  }
  // A count of 0 means the other end has closed, and it gives nothing just as an error does.
  if (count != 1) return std::nullopt;
  return message;
}

// Without a signal when the other side has gone.
bool WriteMessage(int channel, char message) {
  ssize_t count = 0;
  while ((count = send(channel, &message, 1, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  return count == 1;
}

} // namespace

RoleProcess::RoleProcess(const std::string& roleVariable, const std::string& role) {
  int channels[2];
  // Both ends are close-on-exec; the child still gets its end, because the dup2 action leaves
  // descriptor 3 without that flag.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channels) != 0) return;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  // Limits the child run to this one test, for example "--gtest_filter=Suite.Name".
  const std::string filter =
      "--gtest_filter=" + std::string(test->test_suite_name()) + "." + test->name();
  const std::string roleSetting = roleVariable + "=" + role;
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    environment.push_back(*variable);
  // The role setting goes after every inherited variable, and the terminating null follows it.
  environment.push_back(const_cast<char*>(roleSetting.c_str()));
  environment.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channels[1], kRoleChannel);
  // The test program's own report of the run would only repeat the test's name.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  // When the spawn fails, id_ stays -1, so the destructor and WaitForExit skip waiting, and
  // Receive gets end of stream.
  if (posix_spawn(&id_, self.c_str(), &actions, nullptr, argv, environment.data()) != 0) id_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its copy of the child's end, so that recv sees end of stream once the child
  // exits.
  close(channels[1]);
  channel_ = channels[0];
}

RoleProcess::~RoleProcess() {
  if (id_ > 0) {
    kill(id_, SIGKILL);
    waitpid(id_, nullptr, 0);
  }
  if (channel_ >= 0) close(channel_);
}

bool RoleProcess::Send(char message) { return channel_ >= 0 && WriteMessage(channel_, message); }

std::optional<char> RoleProcess::Receive(std::chrono::seconds wait) {
  if (channel_ < 0 || !ReadyWithin(channel_, static_cast<int>(wait.count() * 1000)))
    return std::nullopt;
  return ReadMessage(channel_);
}

int RoleProcess::WaitForExit() {
  // At 20 ms per try, 2*60*50 = 6000 tries amount to two minutes.
  for (int tries = 0; id_ > 0 && tries < 2 * 60 * 50; ++tries) {
    int status = 0;
    if (waitpid(id_, &status, WNOHANG) == id_) {
      id_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

namespace role {

// A timeout of 0 makes poll answer at once.
bool MessageWaiting() { return ReadyWithin(kRoleChannel, 0); }

std::optional<char> Receive() { return ReadMessage(kRoleChannel); }

// The result is dropped, because the test may already have gone.
void Send(char message) { (void)WriteMessage(kRoleChannel, message); }

} // namespace role

} // namespace app_test
