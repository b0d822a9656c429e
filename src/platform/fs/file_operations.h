#pragma once
// Files and folders by Windows-style path (see path_mapping.h). Every operation gives false for a
// path that does not map and touches nothing then.

#include "platform/kernel/text_types.h"
#include "platform/kernel/windows_types.h"

#include <array>
#include <cstdint>
#include <span>

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;

// Writes the parts one after the other as the file's whole content, creating the file or
// replacing what it held. A failed write leaves an existing file as it was. A read-only file is
// not written. New files on drive C: get mode 0600.
bool WriteByteRangesToFile(const Text& path, std::span<const std::span<const std::uint8_t>> parts);

template <typename... Parts> bool WriteBytesToFile(const Text& path, const Parts&... parts) {
  const std::array<std::span<const std::uint8_t>, sizeof...(Parts)> ranges{
      std::span<const std::uint8_t>(parts)...};
  return WriteByteRangesToFile(path, ranges);
}

// True when a regular file is at the path and holds exactly these bytes.
[[nodiscard]] bool FileHoldsBytes(const Text& path, std::span<const std::uint8_t> bytes);

// True when a file or a folder is there.
[[nodiscard]] bool FileExists(const Text& path);

// Deletes a file; a folder is not removed.
bool RemoveFile(const Text& path);

// Creates one folder whose parent exists; false when anything is already there. Folders created on
// drive C: get mode 0700.
bool CreateFolder(const Text& path);

// Read-only takes away a file's write bits, and clearing it gives the owner's write bit back; on a
// folder it changes nothing, as a folder's read-only flag does not stop writing into it. Hidden,
// system and archive have no place in a POSIX file system and are accepted without effect.
// False when nothing is at the path.
bool SetFileAttrs(const Text& path, DWORD attributes);
