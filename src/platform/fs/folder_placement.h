#pragma once
// Putting a folder in place whole: it is filled under another name, written through to the disk
// and then renamed, so that its final name never shows it half filled, whenever the program is
// killed. Programs that fill the same place take turns through a lock on the folder above it.

#include "platform/kernel/text_types.h"

// An exclusive lock on a folder, held while the object lives. Taking it waits until the program
// that holds it gives it up; a program that ends, however it ends, gives up its locks. Where the
// folder cannot be opened nothing is locked, and the holder is told so.
class FolderLock {
public:
  explicit FolderLock(const Text& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  [[nodiscard]] bool Held() const { return descriptor_ >= 0; }

private:
  int descriptor_ = -1;
};

// Writes every file and folder below the folder, and the folder itself, through to the disk.
// Links are not followed. False when anything could not be written through.
bool FlushFolderTree(const Text& folder);

// Gives what is at `from` (a file, folder or link) the name `to`, in one step. False when nothing
// is at `from`, or when something is at `to` already, which stays as it was.
bool RenamePath(const Text& from, const Text& to);

// Removes what is at the path: a folder with everything below it, a file, or a link (never what it
// leads to). True when nothing is left there, also when nothing was there.
bool RemoveTree(const Text& path);
