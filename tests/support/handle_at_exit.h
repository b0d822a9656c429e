#pragma once
// Checks that a facade's handles still work while the process ends. The program does not wait for
// its workers, so one may still call in after exit has begun tearing static objects down.

namespace testing_support {

using OpenHandle = void* (*)();
using CloseHandle = bool (*)(void* handle);

// In a child process: opens a handle, begins to exit, and only then, from an exit handler that
// runs after the facade's own static objects would have been destroyed, closes it. Expects the
// close to succeed.
void ExpectHandleClosableWhileTheProcessEnds(OpenHandle open, CloseHandle close);

} // namespace testing_support
