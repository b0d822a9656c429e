#include "platform/fs/whole_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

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
  int release() { return std::exchange(fd_, -1); }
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

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the name has exactly the form that SiblingName gives: a file of the user's that merely
// begins like one is not a sibling.
bool IsSiblingName(std::string_view name) {
  if (!name.starts_with(kSiblingPrefix)) return false;
  name.remove_prefix(kSiblingPrefix.size());
  const auto dash = name.find('-');
  return dash != std::string_view::npos && AllDigits(name.substr(0, dash)) &&
         AllDigits(name.substr(dash + 1));
}

// Whether the open file is the regular file that has the name now.
bool IsFileAt(int fd, const fs::path& path) {
  struct stat opened {};
  struct stat named {};
  return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A writer holds a lock on its sibling from its making until the sibling has the target's name. A
// writer killed before then leaves its sibling behind unlocked, and nothing else would ever remove
// it. Whose a sibling is goes by the lock alone: the number in its name says nothing about a
// writer in another pid namespace or on another machine that shares the folder. Where the file
// system keeps no locks, no sibling is ever taken for abandoned.
void RemoveAbandonedSiblings(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!IsSiblingName(entry.path().filename().native())) continue;
    // Open for writing, as some network file systems grant an exclusive lock on nothing else;
    // without following a link, and without waiting for a reader of a named pipe.
    FileDescriptor file(
        ::open(entry.path().c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // The name is looked at again under the lock: the writer may have renamed its sibling
    // meanwhile.
    if (file.valid() && flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
        IsFileAt(file.get(), entry.path()))
      ::unlink(entry.path().c_str());
  }
}

// Makes a new sibling and locks it; its descriptor, or -1 when none could be made. A clean-up in
// another program may remove a fresh sibling before its writer has locked it, so the writer looks
// under the lock whether the name still leads to its file, and makes another when it does not.
int MakeLockedSibling(const fs::path& destination, mode_t mode, fs::path& sibling) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    sibling = SiblingName(destination);
    FileDescriptor file(::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!file.valid() && errno == EEXIST) continue;
    if (!file.valid()) return -1;
    // A file system that keeps no locks leaves the sibling unlocked, and clean-ups leave it alone.
    if (flock(file.get(), LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR))
      continue;
    if (IsFileAt(file.get(), sibling)) return file.release();
  }
  return -1;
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

  RemoveAbandonedSiblings(destination.parent_path());
  fs::path sibling;
  FileDescriptor file(MakeLockedSibling(destination, mode, sibling));
  if (!file.valid()) return false;
  // The lock belongs to the open file, so this second descriptor keeps it while the first is
  // closed and until the sibling has the target's name.
  FileDescriptor lock(fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  bool written = lock.valid() && (!keepMode || fchmod(file.get(), mode) == 0);
  for (const auto part : parts) written = written && WriteAll(file.get(), part);
  written = written && fsync(file.get()) == 0;
  written = file.close() && written;
  if (!written || ::rename(sibling.c_str(), destination.c_str()) != 0) {
    ::unlink(sibling.c_str());
    return false;
  }
  return true;
}
