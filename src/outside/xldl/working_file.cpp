#include "outside/xldl/working_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WorkingFile::~WorkingFile() { Close(); }

bool WorkingFile::Create(const std::filesystem::path& path) {
  Close();
  // What cannot be removed (a folder, a name in a folder not ours) makes the exclusive create
  // fail, as does a link put back in between.
  ::unlink(path.c_str());
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  struct stat status {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) {
    Close();
    return false;
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
  return true;
}

bool WorkingFile::Reopen(const std::filesystem::path& path) {
  Close();
  // Without waiting: a pipe put in its place must not hold the thread until someone reads it.
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_dev != device_ || status.st_ino != inode_) {
    Close();
    return false;
  }
  return true;
}

bool WorkingFile::IsAt(const std::filesystem::path& path) const {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         status.st_dev == device_ && status.st_ino == inode_;
}

bool WorkingFile::WriteAt(std::int64_t offset, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::pwrite(descriptor_, data, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

bool WorkingFile::Flush() { return descriptor_ >= 0 && ::fdatasync(descriptor_) == 0; }

void WorkingFile::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

std::int64_t WorkingFile::Size() const {
  struct stat status {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) return -1;
  return status.st_size;
}

void FlushFolder(const std::filesystem::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}
