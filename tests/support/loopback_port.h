#pragma once
// Ports on 127.0.0.1 for servers that tests and benchmarks start as separate processes.

#include <sys/types.h>

namespace testing_support {

// A port that is free now; the server binds it a moment later.
int FreeLoopbackPort();

// Waits up to ten seconds for the port to accept connections while the process runs; false when
// it did not come up or the process ended.
bool WaitUntilAccepting(int port, pid_t process);

} // namespace testing_support
