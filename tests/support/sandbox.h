#pragma once
// Gives one test its own empty folder and points the program's data and temporary folders
// (ORVANE_DATA_DIR, ORVANE_TEMP_DIR) into it; everything is removed when the test ends.

#include <filesystem>

namespace testing_support {

class Sandbox {
public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path dataDir() const { return root_ / "data"; }
  std::filesystem::path tempDir() const { return root_ / "tmp"; }

private:
  std::filesystem::path root_;
};

} // namespace testing_support
