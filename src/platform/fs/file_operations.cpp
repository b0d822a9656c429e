/*
 * Each operation maps the Windows-style path first and gives false when it does not map, then
 * works on the mapped POSIX path with POSIX calls or with the whole-file helpers. The functions
 * share no state and may be called in any order.
 */
#include "platform/fs/file_operations.h"

#include "platform/fs/path_mapping.h"
#include "platform/fs/whole_file.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

bool WriteByteRangesToFile(const Text& path, std::span<const std::span<const std::uint8_t>> parts) {
  const auto target = MapWindowsPath(path);
  return target && ReplaceWholeFile(*target, parts);
}

bool FileHoldsBytes(const Text& path, std::span<const std::uint8_t> bytes) {
  const auto target = MapWindowsPath(path);
  // The expected length is passed as the read limit. std::equal over both ranges also fails when
  // the lengths differ, so a file with extra bytes does not match.
  const auto content = target ? ReadWholeFile(target->posix, bytes.size()) : std::nullopt;
  return content &&
         std::equal(content->begin(), content->end(), bytes.begin(), bytes.end(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool FileExists(const Text& path) {
  const auto target = MapWindowsPath(path);
  struct stat status {};
  return target && stat(target->posix.c_str(), &status) == 0;
}

bool RemoveFile(const Text& path) {
  const auto target = MapWindowsPath(path);
  struct stat status {};
  // lstat looks at a link itself, not what it leads to, so a link is unlinked. A folder gives
  // false before unlink is tried.
  if (!target || lstat(target->posix.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
    return false;
  return unlink(target->posix.c_str()) == 0;
}

bool CreateFolder(const Text& path) {
  const auto target = MapWindowsPath(path);
  return target && mkdir(target->posix.c_str(), target->inPrivateData ? 0700 : 0777) == 0;
}

bool SetFileAttrs(const Text& path, DWORD attributes) {
  const auto target = MapWindowsPath(path);
  struct stat status {};
  if (!target || stat(target->posix.c_str(), &status) != 0) return false;
  if (S_ISDIR(status.st_mode)) return true;
  // Keeps only the permission and special bits, dropping the file-type bits, so the mode can be
  // given to chmod.
  const mode_t mode = status.st_mode & 07777;
  mode_t wanted = mode;
  // Example: mode 0644 asked to be read-only becomes 0444, and 0444 asked not to be becomes 0644.
  // A file that still has any write bit is left as it is, and chmod is skipped when nothing
  // changes.
  if (attributes & FILE_ATTRIBUTE_READONLY) wanted &= ~mode_t{0222};
  else if ((mode & 0222) == 0) wanted |= S_IWUSR;
  return wanted == mode || chmod(target->posix.c_str(), wanted) == 0;
}
