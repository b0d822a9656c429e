/*
 * Maps the path, lists the names in its folder that match the last component's wildcard pattern
 * and pass the attribute filter, converts them to GBK and sorts them, then hands them out one at a
 * time from the holder. A call with a path refills the holder's list and resets its position. A
 * call with an empty path only advances next_ through that list, so the list lives until
 * EndFindFile or the next call with a path.
 */
#include "platform/fs/find_file.h"

#include "platform/fs/file_operations.h"
#include "platform/fs/path_mapping.h"
#include "platform/kernel/ascii_case.h"
#include "platform/kernel/gbk_utf8.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace {

namespace fs = std::filesystem;

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// The length of the UTF-8 character that starts with this byte; a stray byte counts as one.
std::size_t CharacterLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

// Wildcard match over UTF-8, where "?" takes one whole character. Backtracking to the last "*"
// keeps it linear in practice and free of recursion.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starPattern = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starName = n;
      continue;
    }
    // The min keeps a character cut short at the end of the name from stepping past its end.
    const std::size_t length = std::min(CharacterLength(name[n]), name.size() - n);
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += length;
      continue;
    }
    // Literal bytes are compared one at a time with only ASCII letters folded, so the bytes of a
    // multi-byte character must be equal exactly.
    if (p < pattern.size() && ToAsciiLower(pattern[p]) == ToAsciiLower(name[n])) {
      ++p;
      ++n;
      continue;
    }
    if (starPattern == std::string_view::npos) return false;
    p = starPattern;
    // On a mismatch, the last "*" takes one more whole character of the name and matching starts
    // again after it. Example: "*b" against "ab": "*" first takes nothing, 'b' fails against 'a',
    // then "*" takes "a" and 'b' matches.
    starName += std::min(CharacterLength(name[starName]), name.size() - starName);
    n = starName;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool Counts(const fs::path& entry, DWORD attributes) {
  struct stat status {};
  if (stat(entry.c_str(), &status) != 0) return false;
  if (S_ISDIR(status.st_mode)) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Example: FILE_ATTRIBUTE_DIRECTORY alone lists only folders, while 0 or FILE_ATTRIBUTE_READONLY
  // lists only non-folders.
  return attributes == 0 || (attributes & ~FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TextArray MatchingNames(const fs::path& pattern, DWORD attributes) {
  const std::string last = pattern.filename().string();
  if (last.empty()) return {};
  TextArray names;
  // Without wildcards, only the path itself is checked, giving at most one name.
  if (std::none_of(last.begin(), last.end(), IsWildcard)) {
    if (Counts(pattern, attributes)) names.push_back(Utf8ToGbk(last));
    return names;
  }
  // "*.*" becomes "*" so that names without a dot match too, as on Windows.
  const std::string wanted = last == "*.*" ? "*" : last;
  std::error_code error;
  // directory_iterator never yields "." or "..". An error while opening or advancing ends the
  // listing, and the names found so far are kept.
  for (fs::directory_iterator it(pattern.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (Matches(wanted, name) && Counts(it->path(), attributes)) names.push_back(Utf8ToGbk(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

Text FindFileEntry(const Text& path, DWORD attributes, FindFileHolder& holder) {
  if (!path.empty()) {
    EndFindFile(holder);
    if (const auto mapped = MapWindowsPath(path))
      holder.names_ = MatchingNames(mapped->posix, attributes);
  }
  // Once the list is used up, every further call gives "" until a new search starts.
  if (holder.next_ >= holder.names_.size()) return {};
  return holder.names_[holder.next_++];
}

void EndFindFile(FindFileHolder& holder) {
  holder.names_.clear();
  holder.next_ = 0;
}
