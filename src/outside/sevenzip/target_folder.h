#pragma once
// Writing below the target folder only. Every level is opened relative to the one above it and
// never through a symbolic link, so neither a link in the archive nor one already on disk can lead
// a file outside the folder.
#ifndef SEVENZIP_LIBRARY_INTERNAL
#error only the archive library should include this header.
#endif

#include "outside/sevenzip/entry_path.h"

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace sevenzip {

// An open file descriptor, closed with its holder.
class FileDescriptor {
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();

  [[nodiscard]] int Get() const { return descriptor_; }
  [[nodiscard]] bool IsOpen() const { return descriptor_ >= 0; }
  int Release();

private:
  int descriptor_ = -1;
};

// A file being written: its folder, its name there and its descriptor.
struct NewFile {
  FileDescriptor folder;
  std::string name;
  FileDescriptor file;
};

class TargetFolder {
public:
  // Opens the folder itself, which must exist; nothing when it cannot be opened.
  static std::optional<TargetFolder> Open(const std::filesystem::path& folder);

  // Makes the folders of the path that are missing. False when a level is something other than a
  // folder (a file, a link) or cannot be made.
  [[nodiscard]] bool MakeFolders(const EntryPath& path) const;

  // Replaces or creates the file at the path (its folders are made as needed) with an empty one
  // of the given mode; less the process's umask, without set-id or sticky bits, always readable
  // and writable by its owner. A folder in the way, or a level that is not a folder, fails.
  [[nodiscard]] std::optional<NewFile> CreateFile(const EntryPath& path, mode_t mode) const;

  // Removes a file that could not be written whole.
  static void Discard(NewFile& file);

private:
  explicit TargetFolder(FileDescriptor folder) : folder_(std::move(folder)) {}
  FileDescriptor OpenFolders(const EntryPath& path, std::size_t levels) const;

  FileDescriptor folder_;
};

} // namespace sevenzip
