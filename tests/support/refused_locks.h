#pragma once
// A process in which the file system seems to keep no locks, as some network file systems do.

namespace testing_support {

// Makes every later flock of the calling process, and of the processes it starts, fail with
// ENOLCK. For a child process made for a test: it cannot be undone. False when the system allows
// no such filter.
bool RefuseLocksInThisProcess();

} // namespace testing_support
