/*
 * Turns a Windows command line into a direct start of a program: the first part is mapped to a
 * POSIX path, and the remaining parts are converted from GBK to UTF-8 as they are.
 */
#include "platform/fs/run_program.h"

#include "platform/fs/command_line.h"
#include "platform/fs/path_mapping.h"
#include "platform/fs/process_launch.h"
#include "platform/kernel/gbk_utf8.h"

#include <string>
#include <vector>

// The unnamed int is the show mode, which nothing here reads.
bool RunProgram(const Text& commandLine, bool wait, int) {
  const TextArray parts = SplitCommandLine(commandLine);
  if (parts.empty()) return false;
  const auto program = MapWindowsPath(parts.front());
  if (!program) return false;
  // The mapped path is both the program to start and argv[0]. ExactPath means no PATH search.
  std::vector<std::string> arguments{program->posix.string()};
  for (std::size_t i = 1; i < parts.size(); ++i) arguments.push_back(GbkToUtf8(parts[i]));
  return LaunchProgram(arguments.front(), arguments, ProgramLookup::ExactPath,
                       wait ? Completion::Wait : Completion::DoNotWait);
}
