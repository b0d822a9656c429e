#pragma once
// The command lines the archive library understands:
//
//   x  "<archive>" -hide -y "<folder>\" * -p"<password>"
//   e  "<archive>" -hide -y "<folder>\" "<name>" "<name>"  -p""
//
// "x" extracts with the archive's folders, "e" puts every file directly into the folder. Pieces are
// separated by blanks; double quotes group and are removed, and a quoted piece may be empty.
// Backslashes have no special meaning: the target folder is the piece that ends in one. "*", or
// no name at all, selects every entry. "-hide" (there is no window to hide) and "-y" (files are
// always replaced) are accepted.
#ifndef SEVENZIP_LIBRARY_INTERNAL
#error only the archive library should include this header.
#endif

#include "platform/kernel/text_types.h"

#include <optional>

namespace sevenzip {

struct ExtractCommand {
  bool flat = false;
  Text archive;    // Windows-style path, GBK
  Text folder;     // Windows-style path ending in "\", GBK
  TextArray names; // entries to extract, GBK; empty for all
  Text password;   // GBK; empty for none
};

// Nothing for an unknown command or switch, or a line without archive or folder.
[[nodiscard]] std::optional<ExtractCommand> ParseExtractCommand(const char* commandLine);

} // namespace sevenzip
