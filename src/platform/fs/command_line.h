#pragma once
// Splitting a Windows command line into its arguments, by the rules Windows programs use.

#include "platform/kernel/text_types.h"

// The program name comes first: up to the next double quote when the line starts with one, else
// up to the first blank, with no further meaning in backslashes. Each later argument ends at a
// blank outside double quotes; double quotes group and are removed, "" inside quotes stands for
// one quote, and backslashes are literal except before a double quote, where each pair gives one
// backslash and an odd one left over makes the quote literal. GBK characters are stepped over
// whole, so a second byte that looks like a backslash is never taken for one.
[[nodiscard]] TextArray SplitCommandLine(const Text& commandLine);
