// The main of every test program. It keeps tests away from the user's real folders and display:
// a test that sets up no Sandbox of its own writes beside its test program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    setenv("ORVANE_DATA_DIR", (self.string() + ".data").c_str(), 0);
    setenv("ORVANE_TEMP_DIR", (self.string() + ".tmp").c_str(), 0);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
