#include "outside/xldl/working_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Without waiting: a lock that another open file holds is a live download's.
bool Lock(int descriptor) { return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0; }

bool IsFile(const struct stat& status, dev_t device, ino_t inode) {
  return S_ISREG(status.st_mode) && status.st_dev == device && status.st_ino == inode;
}

// Clears the name for a new working file; false when a live download holds the file there. A
// file that nobody holds is removed under its lock, and only while the name still leads to it.
// Anything else (a link, a pipe) is removed without being opened; what cannot be removed (a
// folder) makes the creation fail.
bool ClearLeftover(const std::filesystem::path& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) return true;
  if (!S_ISREG(named.st_mode)) {
    ::unlink(path.c_str());
    return true;
  }
  // Without waiting, as a pipe may have been put there since.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    // Not a file any task of ours could have made and hold.
    ::unlink(path.c_str());
    return true;
  }
  struct stat opened {};
  bool free = true;
  if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode)) {
    free = Lock(descriptor);
    if (free && ::lstat(path.c_str(), &named) == 0 && IsFile(named, opened.st_dev, opened.st_ino))
      ::unlink(path.c_str());
  }
  ::close(descriptor);
  return free;
}

} // namespace

WorkingFile::~WorkingFile() { Close(); }

bool WorkingFile::Create(const std::filesystem::path& path) {
  // Letting the file go to make a new one would let another task take the name in between.
  if (descriptor_ >= 0 && Lock(descriptor_) && IsAt(path)) return ::ftruncate(descriptor_, 0) == 0;
  Close();
  device_ = 0;
  inode_ = 0;
  // Another task may create the file between the clearing and the creation; the next turn then
  // finds it held, or gone.
  for (int turn = 0; turn < 3 && descriptor_ < 0; ++turn) {
    if (!ClearLeftover(path)) return false;
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor_ < 0 && errno != EEXIST) return false;
  }
  struct stat status {};
  if (descriptor_ >= 0 && ::fstat(descriptor_, &status) == 0) {
    device_ = status.st_dev;
    inode_ = status.st_ino;
    // Another task that took the new file for a leftover before it was locked has it now.
    if (Hold(path)) return true;
  }
  Close();
  device_ = 0;
  inode_ = 0;
  return false;
}

bool WorkingFile::HoldAgain(const std::filesystem::path& path) {
  if (descriptor_ >= 0 && Hold(path)) return true;
  Close();
  return false;
}

bool WorkingFile::Hold(const std::filesystem::path& path) {
  struct stat status {};
  return ::fstat(descriptor_, &status) == 0 && IsFile(status, device_, inode_) &&
         Lock(descriptor_) && IsAt(path);
}

bool WorkingFile::IsAt(const std::filesystem::path& path) const {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && IsFile(status, device_, inode_);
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

bool WorkingFile::RenameTo(const std::filesystem::path& path, const std::filesystem::path& target) {
  // While the file is held, no other task changes what the name leads to; this catches whatever
  // else was put there.
  if (descriptor_ < 0 || !IsAt(path) || ::rename(path.c_str(), target.c_str()) != 0) return false;
  Close();
  device_ = 0;
  inode_ = 0;
  return true;
}

void WorkingFile::Remove(const std::filesystem::path& path) {
  // A file let go is held again first: another task may be clearing it away.
  if (descriptor_ >= 0 && Lock(descriptor_) && IsAt(path)) ::unlink(path.c_str());
  Close();
  device_ = 0;
  inode_ = 0;
}

void WorkingFile::LetGo() {
  if (descriptor_ >= 0) ::flock(descriptor_, LOCK_UN);
}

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
