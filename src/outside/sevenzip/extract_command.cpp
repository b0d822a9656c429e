/*
 * Parses one command line into an ExtractCommand. The line is cut into blank-separated pieces with
 * their quotes removed. The first piece chooses x or e. Each later piece is sorted by its form and
 * position into a switch, the archive, the folder or a name.
 */
#include "outside/sevenzip/extract_command.h"

#include "platform/kernel/ascii_case.h"

#include <string_view>
#include <vector>

namespace sevenzip {
namespace {

// quotedAtStart stops a quoted piece such as "-x" from being read as a switch, since text no
// longer holds the quotes.
struct Piece {
  Text text;
  bool quotedAtStart = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks and double quotes never occur as the second byte of a GBK character, so the line is
// scanned byte by byte.
std::vector<Piece> SplitPieces(std::string_view line) {
  std::vector<Piece> pieces;
  std::size_t position = 0;
  while (position < line.size()) {
    while (position < line.size() && IsBlank(line[position])) ++position;
    if (position == line.size()) break;
    Piece piece;
    piece.quotedAtStart = line[position] == '"';
    bool quoted = false;
    // A quote toggles grouping anywhere in a piece, so a"b c"d becomes the single piece "ab cd".
    // An unclosed quote runs to the end of the line.
    for (; position < line.size() && (quoted || !IsBlank(line[position])); ++position) {
      if (line[position] == '"') quoted = !quoted;
      else piece.text += line[position];
    }
    // A piece written only as "" is kept, with empty text.
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Takes in a switch; false for one the library does not know.
bool TakeSwitch(std::string_view piece, ExtractCommand& command) {
  if (EqualsIgnoringAsciiCase(piece, "-hide") || EqualsIgnoringAsciiCase(piece, "-y")) return true;
  // Any other switch whose second letter is p or P is a password. The piece -p"secret" arrives as
  // -psecret and gives "secret"; a bare "-p" gives an empty password.
  if (piece.size() >= 2 && ToAsciiLower(piece[1]) == 'p') {
    command.password = Text(piece.substr(2));
    return true;
  }
  return false;
}

} // namespace

std::optional<ExtractCommand> ParseExtractCommand(const char* commandLine) {
  if (commandLine == nullptr) return std::nullopt;
  const std::vector<Piece> pieces = SplitPieces(commandLine);
  if (pieces.empty()) return std::nullopt;
  ExtractCommand command;
  // The command letter is compared without ASCII case, so "X" works as well.
  if (EqualsIgnoringAsciiCase(pieces[0].text, "e")) command.flat = true;
  else if (!EqualsIgnoringAsciiCase(pieces[0].text, "x")) return std::nullopt;

  bool haveArchive = false;
  bool allEntries = false;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (!piece.quotedAtStart && piece.text.starts_with('-')) {
      if (!TakeSwitch(piece.text, command)) return std::nullopt;
    } else if (!haveArchive) {
      command.archive = piece.text;
      haveArchive = true;
    } else if (command.folder.empty() && piece.text.ends_with('\\')) {
      command.folder = piece.text;
    } else if (piece.text == "*") {
      allEntries = true;
    } else {
      command.names.push_back(piece.text);
    }
  }
  // An archive given as an empty quoted piece counts as no archive at all.
  if (command.archive.empty() || command.folder.empty()) return std::nullopt;
  // A "*" anywhere clears every name, whether given before or after it.
  if (allEntries) command.names.clear();
  return command;
}

} // namespace sevenzip
