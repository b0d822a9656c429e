/*
 * Keeps a descriptor of the target folder and reaches every entry through openat from it. Each
 * folder level is opened, or made, relative to the one before, with O_NOFOLLOW. Files are created
 * with O_EXCL in the last level. FileDescriptor owns each descriptor and closes it when it is
 * replaced or destroyed. NewFile keeps its folder open so that a file which failed can be unlinked
 * from that same folder.
 */
#include "outside/sevenzip/target_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sevenzip {
namespace {

// O_NOFOLLOW together with O_DIRECTORY makes the open fail when a level is a symbolic link or not
// a folder, instead of following it.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder `name` inside `parent`, made when missing.
FileDescriptor OpenOrMakeFolder(int parent, const std::string& name) {
  int descriptor = openat(parent, name.c_str(), kFolderFlags);
  // Only a missing level is made. Any other failure, such as a link or a file in the way, leaves
  // the descriptor negative.
  if (descriptor < 0 && errno == ENOENT) {
    // EEXIST is accepted in case the folder appeared between the two calls. The second openat
    // still rejects a link or file placed there.
    if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return FileDescriptor();
    descriptor = openat(parent, name.c_str(), kFolderFlags);
  }
  return FileDescriptor(descriptor);
}

} // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before the other one is taken. A self-move is skipped, so a
    // descriptor is never closed and then kept.
    if (IsOpen()) close(descriptor_);
    descriptor_ = other.Release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (IsOpen()) close(descriptor_);
}

int FileDescriptor::Release() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

std::optional<TargetFolder> TargetFolder::Open(const std::filesystem::path& folder) {
  // The target itself is opened without O_NOFOLLOW, so a link given as the target is followed.
  // Only the levels below it are guarded.
  FileDescriptor descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!descriptor.IsOpen()) return std::nullopt;
  return TargetFolder(std::move(descriptor));
}

FileDescriptor TargetFolder::OpenFolders(const EntryPath& path, std::size_t levels) const {
  // Duplicated so the loop can replace current without closing folder_. With levels 0, the result
  // is the target folder itself.
  FileDescriptor current(dup(folder_.Get()));
  for (std::size_t i = 0; i < levels && current.IsOpen(); ++i)
    current = OpenOrMakeFolder(current.Get(), path[i]);
  return current;
}

bool TargetFolder::MakeFolders(const EntryPath& path) const {
  return OpenFolders(path, path.size()).IsOpen();
}

std::optional<NewFile> TargetFolder::CreateFile(const EntryPath& path, mode_t mode) const {
  if (path.empty()) return std::nullopt;
  NewFile created;
  // Every level but the last is a folder. For example, {"a","b","c.txt"} opens a and then b.
  created.folder = OpenFolders(path, path.size() - 1);
  if (!created.folder.IsOpen()) return std::nullopt;
  created.name = path.back();
  // Replaced by a new file rather than truncated: a program that has the old one mapped keeps
  // its pages. A folder of that name is not removed, and fails the entry.
  if (unlinkat(created.folder.Get(), created.name.c_str(), 0) != 0 && errno != ENOENT)
    return std::nullopt;
  // Mode 04755 gives 0755, and mode 0 gives 0600. openat with O_CREAT then takes away the umask.
  const mode_t ordinary = (mode & 0777) | S_IRUSR | S_IWUSR;
  // O_EXCL fails if anything reappeared under the name after the unlink, so no existing file or
  // link is ever opened.
  created.file =
      FileDescriptor(openat(created.folder.Get(), created.name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ordinary));
  if (!created.file.IsOpen()) return std::nullopt;
  return created;
}

void TargetFolder::Discard(NewFile& file) {
  // The file is closed first, then its name is removed through the folder it was made in. Any
  // unlink error is ignored.
  file.file = FileDescriptor();
  unlinkat(file.folder.Get(), file.name.c_str(), 0);
}

} // namespace sevenzip
