/*
 * Maps a UTF-8 Windows-style path onto a POSIX path. Drive Z: and rooted paths start at "/", drive
 * C: at the private data folder, and other paths at the current folder. SplitPathLevels then
 * appends the levels one by one.
 */
#include "platform/fs/windows_path_utf8.h"

#include "platform/fs/private_folders.h"

#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

std::optional<std::vector<std::string_view>> SplitPathLevels(std::string_view path) {
  std::vector<std::string_view> levels;
  size_t start = 0;
  // With `<=`, the text after the last separator is still a level. "a\.\b\" gives "a", ".", "b"
  // and "", and only "a" and "b" are kept.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view level = path.substr(start, end - start);
    // A ".." anywhere refuses the whole path rather than being resolved, so no level of the text
    // climbs above the starting folder.
    if (level == "..") return std::nullopt;
    if (!level.empty() && level != ".") levels.push_back(level);
    start = end + 1;
  }
  return levels;
}

std::optional<MappedPath> MapUtf8WindowsPath(std::string_view utf8) {
  // A NUL byte would cut the path short once it reaches the C file API.
  if (utf8.empty() || utf8.find('\0') != std::string_view::npos) return std::nullopt;
  std::string_view rest = utf8;
  MappedPath mapped;
  if (rest.size() >= 2 && rest[1] == ':') {
    // Clearing bit 0x20 turns an ASCII letter uppercase, so 'c' becomes 'C'. A non-letter gives
    // '\0', which matches no drive and is refused below.
    const char drive = IsAsciiLetter(rest[0]) ? static_cast<char>(rest[0] & ~0x20) : '\0';
    // The rest is split the same way with or without a separator after the colon, so "C:a" and
    // "C:\a" both map below the drive's folder.
    rest.remove_prefix(2);
    if (drive == 'Z') {
      mapped.posix = "/";
    } else if (drive == 'C') {
      auto dataFolder = PrivateDataFolder();
      if (!dataFolder) return std::nullopt;
      mapped.posix = std::move(*dataFolder);
      mapped.inPrivateData = true;
    } else {
      return std::nullopt;
    }
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    // A leading double separator, as in "\\host\share", is refused.
    if (rest.size() >= 2 && IsSeparator(rest[1])) return std::nullopt;
    mapped.posix = "/";
  } else {
    std::error_code error;
    // A path with neither a drive nor a leading separator is taken relative to the current folder.
    // Failing to read that folder gives nothing.
    mapped.posix = fs::current_path(error);
    if (error) return std::nullopt;
  }
  const auto components = SplitPathLevels(rest);
  if (!components) return std::nullopt;
  for (const std::string_view component : *components) mapped.posix /= component;
  return mapped;
}
