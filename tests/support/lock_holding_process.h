#pragma once
// Another process that holds an exclusive lock (flock) on a file or folder, as another program
// would that is stopped or hung while it holds it.

#include <filesystem>
#include <sys/types.h>

namespace testing_support {

class LockHoldingProcess {
public:
  // Returns once the child holds the lock, or has failed to take it at once.
  explicit LockHoldingProcess(const std::filesystem::path& path);
  // Ends the child when it still runs; it also ends when the test's process ends.
  ~LockHoldingProcess();
  LockHoldingProcess(const LockHoldingProcess&) = delete;
  LockHoldingProcess& operator=(const LockHoldingProcess&) = delete;

  [[nodiscard]] bool Holding() const { return holding_; }
  // Kills the child, which gives up the lock as any program does that ends.
  void End();

private:
  pid_t child_ = -1;
  bool holding_ = false;
};

} // namespace testing_support
