// The real program, started where there is no display to show its window on.

#include "program_process.h"
#include "support/sandbox.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace {

// Both display variables are cleared and the xcb platform is forced, so the program finds no
// display to connect to.
TEST(ProgramWithoutDisplay, SaysSoAndEndsWithAnError) {
  testing_support::Sandbox sandbox;
  testing_support::ScopedEnvironment environment;
  environment.Unset("DISPLAY");
  environment.Unset("WAYLAND_DISPLAY");
  environment.Set("QT_QPA_PLATFORM", "xcb");
  // The child inherits this changed environment, because ProgramProcess copies this process's
  // environment.
  app_test::ProgramProcess program(sandbox);
  ASSERT_TRUE(program.Started());
  const int status = program.WaitForEnd();
  const std::string errorOutput = program.ErrorOutput();
  // Only an exit with code 1 passes, and a failure prints the status in words.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << app_test::DescribeEnd(status);
  EXPECT_NE(errorOutput.find("Orvane: no display was found"), std::string::npos) << errorOutput;
  // The output must contain no "Reinstalling" text.
  EXPECT_EQ(errorOutput.find("Reinstalling"), std::string::npos) << errorOutput;
}

} // namespace
