#pragma once
// Starting another program directly, with an argument vector and no shell in between.
#ifndef ORVANE_PLATFORM_FS_INTERNAL
#error only platform/fs should include this header.
#endif

#include <string>
#include <vector>

enum class ProgramLookup { ExactPath, SearchPath };
enum class Completion { Wait, DoNotWait };

// Starts the program with the arguments (UTF-8; the first is the program's own name) and the
// current environment. With Wait it returns when the program has ended; otherwise a background
// thread collects it when it ends, so that no zombie is left. True when the program started.
[[nodiscard]] bool LaunchProgram(const std::string& program,
                                 const std::vector<std::string>& arguments, ProgramLookup lookup,
                                 Completion completion);
