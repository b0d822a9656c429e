/*
 * Puts an xdg-open script first on PATH that appends its first argument to opened.txt. The
 * destructor restores the old PATH, and Opened reads that log back.
 */
#include "fake_desktop.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace app_test {

FakeDesktop::FakeDesktop(const std::filesystem::path& folder) : log_(folder / "opened.txt") {
  const std::filesystem::path script = folder / "xdg-open";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_.string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  // An unset PATH is kept as an empty string, so the destructor then sets PATH to empty.
  oldPath_ = path != nullptr ? path : "";
  setenv("PATH", (folder.string() + ":" + oldPath_).c_str(), 1);
}

FakeDesktop::~FakeDesktop() { setenv("PATH", oldPath_.c_str(), 1); }

std::string FakeDesktop::Opened() const {
  std::ifstream file(log_);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace app_test
