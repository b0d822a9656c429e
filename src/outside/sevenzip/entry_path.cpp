/*
 * Turns entry names into lists of levels and compares those lists. Names that start at a root or a
 * drive are refused before any splitting, and selections match on an entry's leading levels.
 */
#include "outside/sevenzip/entry_path.h"

#include "platform/fs/path_mapping.h"
#include "platform/kernel/ascii_case.h"

#include <algorithm>

namespace sevenzip {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

std::optional<EntryPath> SplitEntryName(std::string_view name) {
  // A leading "/" or "\" makes the name absolute, as in "/etc/x" or "\x", so it is refused before
  // splitting.
  if (!name.empty() && IsSeparator(name.front())) return std::nullopt;
  // A colon as the second byte marks a drive, as in "C:x". Any name of two or more bytes with a
  // colon there is refused.
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;
  const auto levels = SplitPathLevels(name);
  if (!levels) return std::nullopt;
  return EntryPath(levels->begin(), levels->end());
}

bool StartsWithPath(const EntryPath& path, const EntryPath& prefix) {
  // Compares bytes exactly, so case matters here, unlike in IsSelected. An empty prefix matches
  // every path.
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

bool IsSelected(const EntryPath& path, const std::vector<EntryPath>& names) {
  if (names.empty()) return true;
  return std::any_of(names.begin(), names.end(), [&](const EntryPath& name) {
    // An empty selected name is skipped rather than matching everything. For example, {"Docs"}
    // selects {"docs","a.txt"}, because only the leading levels are compared and ASCII case is
    // ignored.
    return !name.empty() && name.size() <= path.size() &&
           std::equal(name.begin(), name.end(), path.begin(), EqualsIgnoringAsciiCase);
  });
}

} // namespace sevenzip
