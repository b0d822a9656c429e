#pragma once
// A process in which the file system seems to keep no locks, as some network file systems do.

#include <functional>
#include <optional>

namespace testing_support {

// Makes every later flock of the calling process, and of the processes it starts, fail with
// ENOLCK. For a child process made for a test: it cannot be undone. False when the system allows
// no such filter.
bool RefuseLocksInThisProcess();

// Runs the step in a child process whose locks are refused and gives what it returned; nothing
// when the system allows no such filter.
std::optional<bool> RunWhereLocksAreRefused(const std::function<bool()>& step);

} // namespace testing_support
