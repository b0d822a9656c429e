/*
 * Splits a GBK command line into arguments. Leading blanks are skipped, and the program name is
 * read by its own simpler rule. Each later argument is read until a blank outside quotes. Ordinary
 * characters go through CopyCharacter, which keeps two-byte characters together.
 */
#include "platform/fs/command_line.h"

#include "platform/kernel/gbk_tables.h"

#include <cstddef>
#include <cstdint>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Copies the character at i (one or two bytes) to the argument and returns the position after it.
std::size_t CopyCharacter(const Text& line, std::size_t i, Text& argument) {
  // A lead byte in the last position has no partner and is copied alone.
  const bool doubleByte =
      gbk::IsLeadByte(static_cast<std::uint8_t>(line[i])) && i + 1 < line.size();
  argument.append(line, i, doubleByte ? 2 : 1);
  return i + (doubleByte ? 2 : 1);
}

std::size_t ReadProgramName(const Text& line, std::size_t i, Text& name) {
  if (line[i] == '"') {
    ++i;
    while (i < line.size() && line[i] != '"') i = CopyCharacter(line, i, name);
    // An unclosed quote runs the name to the end of the line.
    return i < line.size() ? i + 1 : i;
  }
  while (i < line.size() && !IsBlank(line[i])) i = CopyCharacter(line, i, name);
  return i;
}

std::size_t ReadArgument(const Text& line, std::size_t i, Text& argument) {
  bool quoted = false;
  while (i < line.size() && (quoted || !IsBlank(line[i]))) {
    if (line[i] == '\\') {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        // For a\\\"b, three backslashes before the quote give one backslash and a literal quote;
        // two would give one backslash and let the quote toggle quoting.
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
          ++i;
        }
      } else {
        argument.append(backslashes, '\\');
      }
    } else if (line[i] == '"') {
      // Inside quotes, "" gives one quote and quoting stays on.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        argument += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      i = CopyCharacter(line, i, argument);
    }
  }
  return i;
}

} // namespace

TextArray SplitCommandLine(const Text& commandLine) {
  const Text line(TextContent(commandLine));
  TextArray arguments;
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // A blank or empty line gives no arguments at all, not an empty program name.
  if (i == line.size()) return arguments;
  Text program;
  i = ReadProgramName(line, i, program);
  arguments.push_back(std::move(program));
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return arguments;
    Text argument;
    i = ReadArgument(line, i, argument);
    arguments.push_back(std::move(argument));
  }
}
