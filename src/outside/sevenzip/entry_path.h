#pragma once
// The names of archive entries, taken apart before anything is written: an entry may only land
// below the target folder.
#ifndef SEVENZIP_LIBRARY_INTERNAL
#error only the archive library should include this header.
#endif

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sevenzip {

// The folders and name of an entry, UTF-8.
using EntryPath = std::vector<std::string>;

// Splits a UTF-8 entry name at "/" and "\" (archives made on Windows use either), dropping empty
// and "." levels. Nothing for a name that would leave the target: an absolute one ("/x", "\x",
// "C:x") or one with a ".." level. An empty path for a name with no level left, such as "./".
[[nodiscard]] std::optional<EntryPath> SplitEntryName(std::string_view name);

// True when `prefix` is the path itself or one of the folders it lies in.
[[nodiscard]] bool StartsWithPath(const EntryPath& path, const EntryPath& prefix);

// Whether the entry is one of the selected names (UTF-8, split as entry names are) or lies in a
// selected folder; ASCII letters compare without case, as on Windows. No names select all.
[[nodiscard]] bool IsSelected(const EntryPath& path, const std::vector<EntryPath>& names);

} // namespace sevenzip
