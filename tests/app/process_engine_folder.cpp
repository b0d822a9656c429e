#include "process_engine_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace app_test {

namespace {

// The library stays loaded after its files are gone, so the folder can go at the process's end.
class ProcessEngineFolder {
public:
  ProcessEngineFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvane-test-engine-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~ProcessEngineFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ProcessEngineFolder(const ProcessEngineFolder&) = delete;
  ProcessEngineFolder& operator=(const ProcessEngineFolder&) = delete;

  std::filesystem::path engine() const { return root_ / "xldld"; }

private:
  std::filesystem::path root_;
};

} // namespace

void LinkProcessEngineFolder(const testing_support::Sandbox& sandbox) {
  static const ProcessEngineFolder folder;
  std::filesystem::create_directories(folder.engine());
  std::filesystem::create_directory_symlink(folder.engine(), sandbox.tempDir() / "xldld");
}

} // namespace app_test
