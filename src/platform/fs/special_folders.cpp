/*
 * Gives the private temporary folder and the executable's folder as Windows-style paths; an empty
 * result stands for a folder that cannot be had.
 */
#include "platform/fs/special_folders.h"

#include "platform/fs/path_mapping.h"
#include "platform/fs/private_folders.h"

Text GetSpecialFolder(int folder) {
  if (folder != SPECIAL_FOLDER_TEMP) return {};
  const auto temp = PrivateTempFolder();
  if (!temp) return {};
  Text path = ToWindowsPath(*temp);
  // An empty path here means the folder has no Windows-style form.
  if (path.empty()) return {};
  // A "\" is added only when missing, so a path already ending in one is not doubled.
  if (path.back() != '\\') path += '\\';
  return path;
}

Text GetRunFolder() { return ToWindowsPath(ExecutableFolder()); }
