#include "platform/dll/dll_load_folder.h"

#include <mutex>

namespace {

// Set on the window's thread or on the worker that starts the download engine, read by whichever
// thread binds a function first — possibly a worker while the process ends, so neither is ever
// destroyed.
std::mutex& FolderLock() {
  static auto* const lock = new std::mutex;
  return *lock;
}

Text& LoadFolder() {
  static auto* const folder = new Text;
  return *folder;
}

} // namespace

void SetDllLoadFolder(const Text& folder) {
  // An empty folder stays empty: it must not turn into "\", the root of the file system.
  Text withSeparator(TextContent(folder));
  if (!withSeparator.empty() && withSeparator.back() != '\\') withSeparator += '\\';
  const std::lock_guard lock(FolderLock());
  LoadFolder() = std::move(withSeparator);
}

Text GetDllLoadFolder() {
  const std::lock_guard lock(FolderLock());
  return LoadFolder();
}
