#pragma once
// Handing a file, a folder or a web address to the desktop's default application, through
// xdg-open with an argument vector. No shell sees the text, and nothing that xdg-open could take
// for an option is passed.

#include "platform/kernel/text_types.h"

constexpr int SHELL_OPERATION_OPEN = 4;

// Operation 4 opens the file or folder at the Windows-style path. False for any other operation,
// a path that does not map or does not exist, or when xdg-open cannot be started.
bool ShellExecuteAction(int operation, const Text& file);

// Opens an http or https address in the browser. Addresses of other schemes would start other
// handlers, local files among them, so they are refused (false).
bool OpenUrlInBrowser(const Text& url);
