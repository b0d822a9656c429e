/*
 * Creates a unique temporary folder with mkdtemp, makes its data and tmp subfolders and exports
 * their paths; the destructor deletes the whole tree.
 */
#include "support/sandbox.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testing_support {

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  std::filesystem::create_directories(dataDir());
  std::filesystem::create_directories(tempDir());
  setenv("ORVANE_DATA_DIR", dataDir().c_str(), 1);
  setenv("ORVANE_TEMP_DIR", tempDir().c_str(), 1);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // The error_code form reports failures instead of throwing them out of the destructor.
  std::filesystem::remove_all(root_, ignored);
}

} // namespace testing_support
