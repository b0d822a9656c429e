#pragma once
// Running another program from a Windows command line.

#include "platform/kernel/text_types.h"

// Splits the command line (command_line.h), maps the program's path (path_mapping.h) and starts
// it directly, without a shell; the further arguments go to it as they are, in UTF-8. With the
// wait flag it returns when the program has ended. The show mode asks Windows for a window state;
// programs here manage their own windows, so it has no effect. True when the program started.
bool RunProgram(const Text& commandLine, bool wait, int showMode);
