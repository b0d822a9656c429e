// The download library's reading of a task record, before a task is made of it.

#include "fuzz_input.h"
#include "outside/xldl/task_request.h"
#include "outside/xldl/xldl.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::filesystem::path g_folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

// Drive C: is a private folder made for this run and removed at its end.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder =
      (std::filesystem::temp_directory_path() / "orvane-fuzz-task-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  setenv("ORVANE_DATA_DIR", folder.c_str(), 1);
  g_folder = folder;
  std::atexit(RemoveFolder);
  return 0;
}

// Not cut into fields: the input is the record's leading bytes, the rest of it zero bytes. A
// record that has a file name and a save folder is therefore some 18 KB long.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<unsigned char> record(xldl_record::kTaskParamsSize, 0);
  std::copy_n(data, std::min(size, record.size()), record.begin());
  const auto request = ReadTaskRequest(record.data());
  if (!request) return 0;
  fuzz::Check(!request->url.empty(), "an accepted record has a URL");
  fuzz::Check(!HasLineBreak(request->url) && !HasLineBreak(request->referrer) &&
                  !HasLineBreak(request->cookies),
              "no text sent in a header holds a line break");
  const std::string name = request->target.filename().string();
  fuzz::Check(!name.empty() && name != "." && name != "..", "an accepted record names a file");
  fuzz::Check(name.find_first_of("\\/:") == std::string::npos,
              "the file name holds no separator and no drive");
  const std::string working = request->workingFile.filename().string();
  fuzz::Check(request->target.parent_path() == request->workingFile.parent_path() &&
                  working.ends_with(".part"),
              "the working file lies beside the target");
  fuzz::Check(working == name + ".part" || (name.size() <= 255 && working.size() <= 255),
              "a working name is \"<name>.part\" or fits where the name does");
  return 0;
}
