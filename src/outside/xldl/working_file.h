#pragma once
// The file a task writes into, beside its target, until every byte is there.

#include <cstddef>
#include <cstdint>
#include <filesystem>

class WorkingFile {
public:
  WorkingFile() = default;
  ~WorkingFile();
  WorkingFile(const WorkingFile&) = delete;
  WorkingFile& operator=(const WorkingFile&) = delete;

  // Opens the file for writing; `fresh` empties it first. False when it cannot be had.
  [[nodiscard]] bool Open(const std::filesystem::path& path, bool fresh);
  [[nodiscard]] bool IsOpen() const { return descriptor_ >= 0; }
  // Writes all the bytes at the offset; false on any shortfall (no space, a size limit, ...).
  [[nodiscard]] bool WriteAt(std::int64_t offset, const char* data, std::size_t size);
  // Puts the written bytes on the disk; false when the disk refuses them.
  [[nodiscard]] bool Flush();
  void Close();
  // The size the file has on disk; -1 when it is not open.
  [[nodiscard]] std::int64_t Size() const;

private:
  int descriptor_ = -1;
};

// Puts the folder's entries (a name just given) on the disk. A folder that cannot be flushed
// leaves the name as the file system keeps it.
void FlushFolder(const std::filesystem::path& folder);
