#include "platform/dll/dll_load_folder.h"

#include <mutex>

namespace {

// Set on the window's thread, read by whichever thread binds a function first.
std::mutex folderLock;
Text loadFolder;

} // namespace

void SetDllLoadFolder(const Text& folder) {
  Text withSeparator = folder.substr(0, folder.find('\0'));
  if (withSeparator.empty() || withSeparator.back() != '\\') withSeparator += '\\';
  const std::lock_guard lock(folderLock);
  loadFolder = std::move(withSeparator);
}

Text GetDllLoadFolder() {
  const std::lock_guard lock(folderLock);
  return loadFolder;
}
