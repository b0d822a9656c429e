#pragma once
// Reading and replacing a file as a whole, for the file operations and the INI files of this
// folder.
#ifndef ORVANE_PLATFORM_FS_INTERNAL
#error only platform/fs should include this header.
#endif

#include "platform/fs/path_mapping.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The content of a regular file of at most maxSize bytes; nothing for anything else.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t maxSize);

// Gives the file exactly the concatenated parts as its content, creating it when missing. The
// parts go to a new sibling file that then takes the target's name, so the target is either left
// as it was or holds the whole new content, never a part of it. An existing file keeps its mode;
// a new one gets 0600 on drive C: and 0666 less the umask elsewhere. The writer holds a lock on its
// sibling until the rename; siblings that no writer holds, left by writers killed before their
// rename, are removed from the folder first. A read-only file (no write bit) and anything that is
// not a regular file are left alone and give false.
[[nodiscard]] bool ReplaceWholeFile(const MappedPath& target,
                                    std::span<const std::span<const std::uint8_t>> parts);
