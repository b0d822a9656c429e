#pragma once
// Replaces xdg-open, for the length of one test, with a script that writes down what it was asked
// to open.

#include <filesystem>
#include <string>

namespace app_test {

class FakeDesktop {
public:
  explicit FakeDesktop(const std::filesystem::path& folder);
  ~FakeDesktop();
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  // What was opened so far, one line each.
  std::string Opened() const;

private:
  std::filesystem::path log_;
  std::string oldPath_;
};

} // namespace app_test
