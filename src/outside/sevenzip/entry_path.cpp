#include "outside/sevenzip/entry_path.h"

#include "platform/kernel/ascii_case.h"

#include <algorithm>

namespace sevenzip {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool SameLevel(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ToAsciiLower(x) == ToAsciiLower(y); });
}

} // namespace

std::optional<EntryPath> SplitEntryName(std::string_view name) {
  if (!name.empty() && IsSeparator(name.front())) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;
  EntryPath path;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view level = name.substr(start, end - start);
    if (level == "..") return std::nullopt;
    if (!level.empty() && level != ".") path.emplace_back(level);
    start = end + 1;
  }
  return path;
}

bool StartsWithPath(const EntryPath& path, const EntryPath& prefix) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

bool IsSelected(const EntryPath& path, const std::vector<EntryPath>& names) {
  if (names.empty()) return true;
  return std::any_of(names.begin(), names.end(), [&](const EntryPath& name) {
    return !name.empty() && name.size() <= path.size() &&
           std::equal(name.begin(), name.end(), path.begin(), SameLevel);
  });
}

} // namespace sevenzip
