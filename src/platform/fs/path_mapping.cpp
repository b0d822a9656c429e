/*
 * Converts between the program's GBK paths and UTF-8 before the mapping in windows_path_utf8.h,
 * refusing a path that holds a zero byte before converting. ToWindowsPath goes the other way: it
 * builds a Z: path from the absolute, normalised POSIX path, then checks that it converts back to
 * UTF-8 unchanged.
 */
#include "platform/fs/path_mapping.h"

#include "platform/kernel/gbk_utf8.h"

#include <system_error>

namespace fs = std::filesystem;

std::optional<MappedPath> MapWindowsPath(const Text& windowsPath) {
  // A zero byte would end the path early in the C calls that later receive it.
  if (windowsPath.find('\0') != Text::npos) return std::nullopt;
  return MapUtf8WindowsPath(GbkToUtf8(windowsPath));
}

std::size_t FileNameBytesOnDisk(const Text& name) { return GbkToUtf8(name).size(); }

std::optional<std::string> ToPosixPath(const Text& windowsPath) {
  auto mapped = MapWindowsPath(windowsPath);
  if (!mapped) return std::nullopt;
  return mapped->posix.string();
}

Text ToWindowsPath(const fs::path& posixPath) {
  if (posixPath.empty()) return {};
  std::error_code error;
  const fs::path absolute = fs::absolute(posixPath, error).lexically_normal();
  if (error) return {};
  std::string windows = "Z:";
  for (const fs::path& component : absolute.relative_path()) {
    // A backslash inside a POSIX name would read back as a separator.
    if (component.empty()) continue;
    if (component.string().find('\\') != std::string::npos) return {};
    windows += '\\';
    windows += component.string();
  }
  // The root gives only "Z:", so a separator is added: "/" becomes "Z:\".
  if (windows.size() == 2) windows += '\\';
  Text gbk = Utf8ToGbk(windows);
  // A name holding a character that GBK lacks does not convert back equal, so no path is given for
  // it.
  if (GbkToUtf8(gbk) != windows) return {};
  return gbk;
}
