/*
 * Reads and edits INI text held in memory as one string. SplitLines records each line's byte
 * offsets, and Locate uses SectionName and ParseKeyLine to find the key, or the place it would go.
 * The value's offsets within its line are then read directly or spliced, so every byte outside the
 * value stays as it was. Names are compared with ASCII case folded, while GBK double-byte
 * characters are stepped over whole, because a trail byte can look like ASCII. Writing checks
 * every name and value first, reads the existing file, applies each entry to the string in turn
 * and replaces the file once.
 */
#include "platform/fs/ini_file.h"

#include "platform/fs/path_mapping.h"
#include "platform/fs/whole_file.h"
#include "platform/kernel/ascii_case.h"
#include "platform/kernel/gbk_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The limit given to ReadWholeFile both when reading a value and when reading the file before a
// write.
constexpr std::size_t kMaxIniFileSize = 4 * 1024 * 1024;
constexpr std::string_view kBlanks = " \t";

bool IsLeadByte(char c) { return gbk::IsLeadByte(static_cast<std::uint8_t>(c)); }

// Compares two GBK names, folding ASCII letters only. The second byte of a double-byte character
// can look like an ASCII letter, so characters are stepped over whole and compared exactly.
bool NamesMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A lead byte in the last position has no second byte and falls through to the single-byte
    // comparison.
    if (IsLeadByte(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (ToAsciiLower(a[i]) != ToAsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

// The position of the first byte c that is a character of its own, not the second half of a GBK
// character.
std::size_t FindCharacter(std::string_view text, char c) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c) return i;
    // The trail byte is skipped, so a trail byte with the value of ']' is not taken for a closing
    // bracket.
    if (IsLeadByte(text[i])) ++i;
  }
  return std::string_view::npos;
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // Example: "  a b\t" gives "a b". A line of blanks only gives an empty view.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back();
}

// Cuts a value to what the read buffer holds beside its terminator, without leaving half a
// character at the end.
Text FitReadBuffer(std::string_view value) {
  // Example: the capacity is 10,239. With 10,238 ASCII bytes followed by a double-byte character,
  // the character would end at 10,240, so the value stops at 10,238.
  const std::size_t capacity = INI_VALUE_BUFFER_SIZE - 1;
  std::size_t end = 0;
  while (end < value.size()) {
    // A lead byte with nothing after it counts as a single byte.
    const std::size_t width = IsLeadByte(value[end]) && end + 1 < value.size() ? 2 : 1;
    if (end + width > capacity) break;
    end += width;
  }
  return Text(value.substr(0, end));
}

struct Line {
  std::size_t begin;     // first byte of the line
  std::size_t end;       // first byte of its line break, or the end of the file
  std::size_t next;      // first byte after its line break
  std::string_view text; // without the line break
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < content.size()) {
    std::size_t end = content.find_first_of("\r\n", begin);
    std::size_t next;
    if (end == std::string_view::npos) {
      end = next = content.size();
    } else {
      // "\r\n" counts as one break, and a lone "\r" or "\n" each end a line: "a\r\rb" gives "a",
      // an empty line and "b". A final break adds no empty last line.
      next = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    lines.push_back({begin, end, next, content.substr(begin, end - begin)});
    begin = next;
  }
  return lines;
}

// The name of a section header line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  const std::string_view inside = trimmed.substr(1);
  // Text after the first ']' is ignored, and with no ']' the rest of the line is the name: "[ abc
  // ] x" gives "abc".
  return Trim(inside.substr(0, FindCharacter(inside, ']')));
}

struct KeyLine {
  std::string_view name;
  std::size_t valueBegin; // offsets of the trimmed value within the line
  std::size_t valueEnd;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  // The first '=' splits the line, so a value may itself hold '='. A line without '=' is not a key
  // line.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view value = Trim(line.substr(equals + 1));
  // For an empty value both offsets sit right after '=', so a write inserts the new value there.
  const std::size_t valueBegin =
      value.empty() ? equals + 1 : static_cast<std::size_t>(value.data() - line.data());
  return KeyLine{Trim(line.substr(0, equals)), valueBegin, valueBegin + value.size()};
}

// Where a key stands, or where it would go in the first section of the name.
struct Location {
  std::optional<std::size_t> keyLine;
  std::optional<std::size_t> lastLineOfSection;
};

Location Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location location;
  bool inSection = false;
  bool inFirstSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = SectionName(lines[i].text)) {
      inSection = NamesMatch(*name, section);
      // Only the first section of the name records where a new key would go. Later sections of the
      // same name are still searched for the key.
      inFirstSection = inSection && !location.lastLineOfSection;
      if (inFirstSection) location.lastLineOfSection = i;
      continue;
    }
    if (!inSection) continue;
    // Tracks the last non-blank line of the first section, so a new key goes before the blank
    // lines that end the section. With none, it goes right after the header.
    if (inFirstSection && !Trim(lines[i].text).empty()) location.lastLineOfSection = i;
    const auto keyLine = ParseKeyLine(lines[i].text);
    if (keyLine && NamesMatch(keyLine->name, key)) {
      location.keyLine = i;
      return location;
    }
  }
  return location;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

bool IsWritableName(std::string_view name) {
  return !name.empty() && Trim(name).size() == name.size() && !HasLineBreak(name);
}

// Whether the last byte is a lead byte with nothing behind it: written between brackets, it would
// take the closing "]" as the second byte of its character.
bool EndsInLoneLeadByte(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size()) i += IsLeadByte(name[i]) ? 2 : 1;
  return i > name.size();
}

bool IsWritableSection(std::string_view name) {
  return IsWritableName(name) && FindCharacter(name, ']') == std::string_view::npos &&
         !EndsInLoneLeadByte(name);
}

bool IsWritableKey(std::string_view name) {
  // A key holding '=' would split at the wrong place, and one starting with '[' would read back as
  // a section header.
  return IsWritableName(name) && name.find('=') == std::string_view::npos && name.front() != '[';
}

bool IsWritableValue(std::string_view value) {
  // Strictly less than the buffer, so no more than FitReadBuffer keeps on reading: 10,239 bytes.
  return value.size() < INI_VALUE_BUFFER_SIZE && !HasLineBreak(value);
}

std::string EncodeValue(std::string_view value) {
  const bool blankEdged = !value.empty() && (kBlanks.find(value.front()) != std::string::npos ||
                                             kBlanks.find(value.back()) != std::string::npos);
  // Example: " a" is written as "\" a\"" and "'x'" as "\"'x'\"", since reading trims blanks and
  // takes one pair of quotes off. An empty value stays empty.
  if (!blankEdged && !IsQuoted(value)) return std::string(value);
  std::string quoted(1, '"');
  quoted.append(value).push_back('"');
  return quoted;
}

std::string_view LineBreakOf(std::string_view content, const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    // New lines reuse the file's first line break. A file without any gets "\r\n".
    if (line.next > line.end) return content.substr(line.end, line.next - line.end);
  }
  return "\r\n";
}

// The content with the bytes from begin to end replaced by the insertion.
std::string Spliced(std::string_view content, std::size_t begin, std::size_t end,
                    std::string_view insertion) {
  std::string result;
  result.reserve(content.size() - (end - begin) + insertion.size());
  result.append(content.substr(0, begin)).append(insertion).append(content.substr(end));
  return result;
}

std::string WithValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::vector<Line> lines = SplitLines(content);
  const Location location = Locate(lines, section, key);
  const std::string encoded = EncodeValue(value);
  // For an existing key only the value bytes are replaced; the key's spelling and the blanks
  // around '=' stay.
  if (location.keyLine) {
    const Line& line = lines[*location.keyLine];
    // Locate records a key line only after ParseKeyLine accepted it, so the parse here gives a
    // value.
    const KeyLine keyLine = *ParseKeyLine(line.text);
    return Spliced(content, line.begin + keyLine.valueBegin, line.begin + keyLine.valueEnd,
                   encoded);
  }
  const std::string_view lineBreak = LineBreakOf(content, lines);
  std::string insertion;
  std::size_t at = content.size();
  if (location.lastLineOfSection) {
    const Line& last = lines[*location.lastLineOfSection];
    at = last.next;
    // The section's last line ends the file without a break, so one is added before the new key.
    if (last.next == last.end) insertion.append(lineBreak);
  } else {
    // A file whose last line has no break gets one before the new section header. Example: empty
    // content, section "s", key "k", value "v" gives "[s]\r\nk=v\r\n".
    if (!content.empty() && content.back() != '\n' && content.back() != '\r')
      insertion.append(lineBreak);
    insertion.append("[").append(section).append("]").append(lineBreak);
  }
  insertion.append(key).append("=").append(encoded).append(lineBreak);
  return Spliced(content, at, at, insertion);
}

} // namespace

Text ReadIniValue(const Text& file, const Text& section, const Text& key,
                  const Text& defaultValue) {
  const auto path = MapWindowsPath(file);
  const auto content = path ? ReadWholeFile(path->posix, kMaxIniFileSize) : std::nullopt;
  // The default is cut to the buffer just like a value read from the file.
  if (!content) return FitReadBuffer(TextContent(defaultValue));
  const std::vector<Line> lines = SplitLines(*content);
  const Location location = Locate(lines, TextContent(section), TextContent(key));
  if (!location.keyLine) return FitReadBuffer(TextContent(defaultValue));
  const std::string_view line = lines[*location.keyLine].text;
  const KeyLine keyLine = *ParseKeyLine(line);
  std::string_view value = line.substr(keyLine.valueBegin, keyLine.valueEnd - keyLine.valueBegin);
  // Only a matching pair of quotes is removed; "'a\"" stays as it is.
  if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
  // The value ends at its first zero byte.
  return FitReadBuffer(value.substr(0, value.find('\0')));
}

bool WriteIniValue(const Text& file, const Text& section, const Text& key, const Text& value) {
  const IniEntry entry{key, value};
  return WriteIniValues(file, section, std::span(&entry, 1));
}

bool WriteIniValues(const Text& file, const Text& section, std::span<const IniEntry> entries) {
  const std::string_view sectionName = TextContent(section);
  if (!IsWritableSection(sectionName)) return false;
  for (const IniEntry& entry : entries)
    if (!IsWritableKey(TextContent(entry.key)) || !IsWritableValue(TextContent(entry.value)))
      return false;
  const auto path = MapWindowsPath(file);
  if (!path) return false;
  std::string content;
  // An unreadable file is treated as empty only when nothing is at the path. Something there that
  // could not be read, or an error asking whether it exists, gives false.
  if (auto existing = ReadWholeFile(path->posix, kMaxIniFileSize)) {
    content = std::move(*existing);
  } else if (std::error_code error; std::filesystem::exists(path->posix, error) || error) {
    return false;
  }
  for (const IniEntry& entry : entries)
    content = WithValue(content, sectionName, TextContent(entry.key), TextContent(entry.value));
  const std::array<std::span<const std::uint8_t>, 1> parts{std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(content.data()), content.size())};
  return ReplaceWholeFile(*path, parts);
}
