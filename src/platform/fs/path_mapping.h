#pragma once
// The program sees Windows-style paths; the file system is POSIX. Drive Z: is the POSIX root
// ("Z:\home\u\x" is "/home/u/x"), drive C: is the user's private data folder, and a path without
// a drive is relative to the current folder (one that starts with a separator is relative to the
// root). "\" and "/" both separate on input; empty and "." components are dropped.
//
// A path that could lead somewhere else than it says is refused instead of mapped: the empty path,
// one holding a zero byte, one with a ".." component, a "\\server" path and any drive other than
// C: and Z:.

#include "platform/fs/windows_path_utf8.h"
#include "platform/kernel/text_types.h"

#include <filesystem>
#include <optional>
#include <string>

[[nodiscard]] std::optional<MappedPath> MapWindowsPath(const Text& windowsPath);

// The bytes that a file name in the program's text takes in its folder entry.
[[nodiscard]] std::size_t FileNameBytesOnDisk(const Text& name);

// The POSIX path (UTF-8) that a Windows-style path stands for, for showing in dialogs.
[[nodiscard]] std::optional<std::string> ToPosixPath(const Text& windowsPath);

// The Z: path of a POSIX path (made absolute against the current folder), with "\" separators and
// no trailing one except on "Z:\". Empty when a name cannot be written in GBK without loss or
// holds a backslash, as the program could not find the file again by that name.
[[nodiscard]] Text ToWindowsPath(const std::filesystem::path& posixPath);
