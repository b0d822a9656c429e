#pragma once
// The stand-in "xldl.dll" beside the test program (fake_xldl_library.cpp), seen from a test: what
// it was called with, and what its queries answer. Each object gives the test a sandbox of its own.

#include "engine/task_records.h"
#include "support/sandbox.h"
#include "support/scoped_environment.h"

#include <string>
#include <vector>

namespace engine_testing {

class FakeLibrary {
public:
  FakeLibrary();

  // The calls logged since the last look, one line each.
  std::vector<std::string> Calls();
  // The record of the last XL_CreateTask.
  TaskParams Params() const;
  // Queries answer with this record from now on.
  void SetInfo(const TaskInfo& info);
  // Queries fail from now on.
  void FailQueries();
  // XL_CreateTask makes no task from now on.
  void RefuseTasks();

  const testing_support::Sandbox& sandbox() const { return sandbox_; }

private:
  testing_support::Sandbox sandbox_;
  testing_support::ScopedEnvironment environment_;
  std::filesystem::path folder_;
};

} // namespace engine_testing
