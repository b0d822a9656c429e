#pragma once
// The file a task writes into, beside its target, until every byte is there. It is only ever a
// file this object created: never one that a link in its place leads to.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sys/types.h>

class WorkingFile {
public:
  WorkingFile() = default;
  ~WorkingFile();
  WorkingFile(const WorkingFile&) = delete;
  WorkingFile& operator=(const WorkingFile&) = delete;

  // A new, empty file under the name, opened for writing. Whatever held the name before (an
  // earlier working file, a link, a pipe) is removed, not opened. False when it cannot be had.
  [[nodiscard]] bool Create(const std::filesystem::path& path);
  // Opens again the file created last, to go on writing; false when the name no longer leads to
  // that very file.
  [[nodiscard]] bool Reopen(const std::filesystem::path& path);
  // The name still leads to the file created last, not through a link.
  [[nodiscard]] bool IsAt(const std::filesystem::path& path) const;
  // Writes all the bytes at the offset; false on any shortfall (no space, a size limit, ...).
  [[nodiscard]] bool WriteAt(std::int64_t offset, const char* data, std::size_t size);
  // Puts the written bytes on the disk; false when the disk refuses them.
  [[nodiscard]] bool Flush();
  void Close();
  // The size the file has on disk; -1 when it is not open.
  [[nodiscard]] std::int64_t Size() const;

private:
  int descriptor_ = -1;
  // Which file was created last, so that a name swapped since is told apart.
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Puts the folder's entries (a name just given) on the disk. A folder that cannot be flushed
// leaves the name as the file system keeps it.
void FlushFolder(const std::filesystem::path& folder);
