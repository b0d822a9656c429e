#include "outside/xldl/working_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WorkingFile::~WorkingFile() { Close(); }

bool WorkingFile::Open(const std::filesystem::path& path, bool fresh) {
  Close();
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_TRUNC : 0);
  descriptor_ = ::open(path.c_str(), flags, 0644);
  return descriptor_ >= 0;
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
