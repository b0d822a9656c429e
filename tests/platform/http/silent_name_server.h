#pragma once
// A network in which name lookups never end, for a test's child process: the process gets mount
// and network namespaces of its own, where every lookup goes to a socket on 127.0.0.1:53 that
// takes the questions and never answers, with a resolver told to wait long for each.
//
// Entering needs root or unprivileged user namespaces, and a system that allows namespaces at all;
// where it cannot be had the tests that need it are skipped.

#include <chrono>
#include <optional>
#include <string>

namespace testing_support {

struct SilentNetwork {
  int nameServer = -1;              // the silent socket; -1 when entering failed
  const char* failedStep = nullptr; // what failed, with its errno in `error`
  int error = 0;
};

// Moves the calling process into the silent network for good. It must run a single thread, as
// the kernel allows only such a process to change its namespaces.
SilentNetwork EnterSilentNetwork();

// Why a process cannot enter the silent network here; nothing when it can. Tried in a short-lived
// child, so that the caller stays where it is.
std::optional<std::string> WhyNoSilentNetwork();

// Waits until a question has reached the name server: a lookup is then under way.
bool QuestionArrives(int nameServer, std::chrono::milliseconds within);

} // namespace testing_support
