#pragma once
// The program sees Windows-style paths; the file system is POSIX. Drive Z: is the POSIX root
// ("Z:\home\u\x" is "/home/u/x"), drive C: is the user's private data folder, and a path without
// a drive is relative to the current folder (one that starts with a separator is relative to the
// root). "\" and "/" both separate on input; empty and "." components are dropped.
//
// A path that could lead somewhere else than it says is refused instead of mapped: the empty path,
// one holding a zero byte, one with a ".." component, a "\\server" path and any drive other than
// C: and Z:.

#include "platform/kernel/text_types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MappedPath {
  std::filesystem::path posix;
  // True on drive C:, whose files are the user's own and get private modes when created.
  bool inPrivateData = false;
};

[[nodiscard]] std::optional<MappedPath> MapWindowsPath(const Text& windowsPath);

// The levels of a UTF-8 path, split at "\" and "/", without empty and "." levels; nothing when a
// level is "..". (In UTF-8 a separator byte is always a separator; in GBK it can be the second
// byte of a character, so GBK text is converted first.)
[[nodiscard]] std::optional<std::vector<std::string_view>> SplitPathLevels(std::string_view path);

// The POSIX path (UTF-8) that a Windows-style path stands for, for showing in dialogs.
[[nodiscard]] std::optional<std::string> ToPosixPath(const Text& windowsPath);

// The Z: path of a POSIX path (made absolute against the current folder), with "\" separators and
// no trailing one except on "Z:\". Empty when a name cannot be written in GBK without loss or
// holds a backslash, as the program could not find the file again by that name.
[[nodiscard]] Text ToWindowsPath(const std::filesystem::path& posixPath);
