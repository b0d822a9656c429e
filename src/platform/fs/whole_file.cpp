#include "platform/fs/whole_file.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closing reports the last write errors of some file systems, so a writer checks it.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

private:
  int fd_;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

constexpr std::string_view kSiblingPrefix = ".orvane-write-";

// A name in the target's folder that no other writer uses at the same time.
fs::path SiblingName(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  return target.parent_path() /
         (std::string(kSiblingPrefix) + std::to_string(getpid()) + "-" + std::to_string(++counter));
}

// The process that made a sibling, from its name; nothing for any other name.
std::optional<pid_t> WriterOf(std::string_view name) {
  if (!name.starts_with(kSiblingPrefix)) return std::nullopt;
  name.remove_prefix(kSiblingPrefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-')
    return std::nullopt;
  return pid;
}

// A writer killed before its rename leaves its sibling behind, and nothing else would ever remove
// it. Siblings of live processes are being written and stay.
void RemoveSiblingsOfEndedWriters(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const auto writer = WriterOf(entry.path().filename().native());
    if (writer && ::kill(*writer, 0) != 0 && errno == ESRCH) ::unlink(entry.path().c_str());
  }
}

} // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path, std::size_t maxSize) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; the type check follows.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status {};
  if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uintmax_t>(status.st_size) > maxSize)
    return std::nullopt;
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) return content;
    // The file may grow while it is read; the limit holds all the same.
    if (content.size() + static_cast<size_t>(count) > maxSize) return std::nullopt;
    content.append(buffer, static_cast<size_t>(count));
  }
}

bool ReplaceWholeFile(const MappedPath& target,
                      std::span<const std::span<const std::uint8_t>> parts) {
  // Writing through a link replaces the file it points to, not the link.
  struct stat status {};
  fs::path destination = target.posix;
  if (lstat(destination.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    std::error_code error;
    destination = fs::canonical(target.posix, error);
    if (error) return false;
  }
  mode_t mode = target.inPrivateData ? 0600 : 0666;
  bool keepMode = false;
  if (stat(destination.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0) return false;
    mode = status.st_mode & 07777;
    keepMode = true;
  } else if (errno != ENOENT) {
    return false;
  }

  RemoveSiblingsOfEndedWriters(destination.parent_path());
  fs::path sibling;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    sibling = SiblingName(destination);
    fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  FileDescriptor file(fd);
  if (!file.valid()) return false;
  bool written = !keepMode || fchmod(file.get(), mode) == 0;
  for (const auto part : parts) written = written && WriteAll(file.get(), part);
  written = written && fsync(file.get()) == 0;
  written = file.close() && written;
  if (!written || ::rename(sibling.c_str(), destination.c_str()) != 0) {
    ::unlink(sibling.c_str());
    return false;
  }
  return true;
}
