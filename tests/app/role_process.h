#pragma once
// This test program started again in a process of its own, to play a part in the test that is
// running: the test finds the part in an environment variable, and the two processes talk through
// a socket pair, one byte a message.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace app_test {

class RoleProcess {
public:
  // Runs the current test again with the variable set to the role; the other variables, the
  // sandbox's folders among them, are this process's.
  RoleProcess(const std::string& roleVariable, const std::string& role);
  // A process that still runs is killed and waited for.
  ~RoleProcess();
  RoleProcess(const RoleProcess&) = delete;
  RoleProcess& operator=(const RoleProcess&) = delete;

  bool Send(char message);
  // The next message; nothing when the process has ended or said nothing within the wait.
  std::optional<char> Receive(std::chrono::seconds wait = std::chrono::seconds(120));
  // The exit code once the process has ended by itself; -1 when a signal ended it or it has not
  // ended within two minutes.
  int WaitForExit();

private:
  pid_t id_ = -1;
  int channel_ = -1;
};

// The side of the process in its role.
namespace role {

// Whether a message from the test is waiting, without waiting for one.
bool MessageWaiting();
// The next message from the test; nothing when the test has gone.
std::optional<char> Receive();
void Send(char message);

} // namespace role

} // namespace app_test
