#pragma once
// Ending the program on a fault it cannot go on from: the message is shown, then the process ends
// at once with exit code -1. As a POSIX exit status that is 255 (-1 & 0xFF). Exit routines,
// static destructors and stdio flushing do not run, because the program's state is not to be
// trusted any more.

#include "platform/kernel/text_types.h"

// Shows a fatal message to the user and returns when the user has seen it. The window runtime
// installs one; the title is "错误".
using FatalErrorPresenter = void (*)(const Text& title, const Text& message);

// A null presenter removes the installed one. Without a presenter the message goes to stderr as
// UTF-8.
void SetFatalErrorPresenter(FatalErrorPresenter presenter);

[[noreturn]] void EndProgramWithError(const Text& message);
