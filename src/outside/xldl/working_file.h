#pragma once
// The file a task writes into, beside its target, until every byte is there. A running task owns
// its working file by an exclusive lock on it (flock), taken when the file is created and held
// while it is open: a second task for the same name sees the lock and leaves the file alone, in
// this process or in another. A file that nobody holds is a leftover of a task that ended without
// clearing it away (a killed process, a stopped task) and is replaced. It is only ever a file this
// object created: never one that a link in its place leads to. A stopped task keeps its file open
// without holding it: while it is open, no file that takes its name since can have its number.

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

  // An empty file under the name, opened for writing and held. The file this object holds there
  // already is emptied; a leftover that nobody holds, a link or a pipe is removed, never opened
  // for writing. False when the name is held by another task, or the file cannot be had.
  [[nodiscard]] bool Create(const std::filesystem::path& path);
  // Holds again the file let go, to go on writing; false, with the file closed, when the name no
  // longer leads to that very file or another task holds it.
  [[nodiscard]] bool HoldAgain(const std::filesystem::path& path);
  // Writes all the bytes at the offset; false on any shortfall (no space, a size limit, ...).
  [[nodiscard]] bool WriteAt(std::int64_t offset, const char* data, std::size_t size);
  // Puts the written bytes on the disk; false when the disk refuses them.
  [[nodiscard]] bool Flush();
  // Gives the held file the target's name, and lets it go. False, with the file still held, when
  // the name no longer leads to it (something else would be given the target's name) or the
  // rename fails.
  [[nodiscard]] bool RenameTo(const std::filesystem::path& path,
                              const std::filesystem::path& target);
  // Removes the file created last, only while the name still leads to it and nobody else holds
  // it, and closes it.
  void Remove(const std::filesystem::path& path);
  // Lets the file go, keeping it open: another task may then replace it.
  void LetGo();
  // The size the file has on disk; -1 when it is not open.
  [[nodiscard]] std::int64_t Size() const;

private:
  void Close();
  // The name leads to the file created last, not through a link.
  [[nodiscard]] bool IsAt(const std::filesystem::path& path) const;
  // Takes the lock of the open file and checks that it is the file created last, under the name.
  [[nodiscard]] bool Hold(const std::filesystem::path& path);

  int descriptor_ = -1;
  // Which file was created last, so that a name swapped since is told apart; 0 and 0 when none.
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Puts the folder's entries (a name just given) on the disk. A folder that cannot be flushed
// leaves the name as the file system keeps it.
void FlushFolder(const std::filesystem::path& folder);
