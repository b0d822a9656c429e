#pragma once
// The core of the Windows-style path mapping (path_mapping.h), on paths already in UTF-8. It needs
// nothing from the program's code pages, so the download library compiles it into itself and maps
// the folders it is given exactly as the program does.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// Names reach the file system in UTF-8, where a folder entry holds at most this many bytes.
inline constexpr std::size_t kLongestFileNameBytes = 255;

struct MappedPath {
  std::filesystem::path posix;
  // True on drive C:, whose files are the user's own and get private modes when created.
  bool inPrivateData = false;
};

[[nodiscard]] std::optional<MappedPath> MapUtf8WindowsPath(std::string_view utf8);

// The levels of a UTF-8 path, split at "\" and "/", without empty and "." levels; nothing when a
// level is "..". (In UTF-8 a separator byte is always a separator; in GBK it can be the second
// byte of a character, so GBK text is converted first.)
[[nodiscard]] std::optional<std::vector<std::string_view>> SplitPathLevels(std::string_view path);
