// The main of every test program. It keeps tests away from the user's real folders and display:
// a test that sets up no Sandbox of its own writes beside its test program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// GCC 12's sanitizer runtime can take a dynamic TLS block that happens to sit at a certain page
// offset for an old glibc layout, and LeakSanitizer then crashes at exit reading a range that does
// not exist. Whether it happens depends only on where blocks land, so it is turned off.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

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
