// The real program, started where there is no display to show its window on.

#include "support/sandbox.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {

struct Ended {
  int exitCode = -1; // -1: ended by a signal
  std::string errorOutput;
};

Ended RunProgram(const char* program) {
  Ended ended;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return ended;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t child = 0;
  const bool started = posix_spawn(&child, program, &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  char buffer[4096];
  for (ssize_t got; started && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    ended.errorOutput.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  if (started && waitpid(child, &status, 0) == child && WIFEXITED(status))
    ended.exitCode = WEXITSTATUS(status);
  return ended;
}

TEST(ProgramWithoutDisplay, SaysSoAndEndsWithAnError) {
  testing_support::Sandbox sandbox;
  testing_support::ScopedEnvironment environment;
  environment.Unset("DISPLAY");
  environment.Unset("WAYLAND_DISPLAY");
  environment.Set("QT_QPA_PLATFORM", "xcb");
  const Ended ended = RunProgram(ORVANE_PROGRAM);
  EXPECT_EQ(ended.exitCode, 1);
  EXPECT_NE(ended.errorOutput.find("Orvane: no display was found"), std::string::npos)
      << ended.errorOutput;
  EXPECT_EQ(ended.errorOutput.find("Reinstalling"), std::string::npos) << ended.errorOutput;
}

} // namespace
