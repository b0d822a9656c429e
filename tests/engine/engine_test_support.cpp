#include "engine_test_support.h"

#include <fstream>
#include <memory>

namespace engine_testing {

FakeLibrary::FakeLibrary() : folder_(sandbox_.root() / "fake-xldl") {
  std::filesystem::create_directories(folder_);
  environment_.Set("ORVANE_FAKE_XLDL_DIR", folder_.string());
}

std::vector<std::string> FakeLibrary::Calls() {
  std::vector<std::string> calls;
  std::ifstream in(folder_ / "calls.log");
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  // The log is removed after it is read, so the next Calls sees only the lines written since.
  std::filesystem::remove(folder_ / "calls.log");
  return calls;
}

TaskParams FakeLibrary::Params() const {
  // make_unique value-initializes the record, so if params.bin is missing or short, the bytes not
  // read stay zero.
  auto params = std::make_unique<TaskParams>();
  std::ifstream(folder_ / "params.bin", std::ios::binary)
      .read(reinterpret_cast<char*>(params.get()), sizeof(TaskParams));
  return *params;
}

void FakeLibrary::SetInfo(const TaskInfo& info) {
  std::ofstream(folder_ / "info.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(&info), sizeof info);
}

void FakeLibrary::FailQueries() { std::filesystem::remove(folder_ / "info.bin"); }

void FakeLibrary::RefuseTasks() { std::ofstream(folder_ / "refuse"); }

} // namespace engine_testing
