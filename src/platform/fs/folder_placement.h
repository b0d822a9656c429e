#pragma once
// Putting a folder in place whole: it is filled under another name, written through to the disk
// and then renamed, so that its final name never shows it half filled, whenever the program is
// killed. Programs that fill the same place take turns through a lock on the folder above it.

#include "platform/kernel/text_types.h"

#include <chrono>

// An exclusive lock on a folder, held while the object lives. Taking it waits, in short steps,
// until the program that holds it gives it up (a program that ends, however it ends, gives up its
// locks) or until the calling thread is asked to stop (platform/kernel/thread_stop.h); a thread
// that carries no stop signal, and so cannot be asked, waits the longest wait at most. Where the
// folder cannot be opened, or the wait was stopped or gave up, nothing is locked and the holder
// may not go on. Where the file system
// keeps no such locks (some network file systems refuse them), nothing is locked either, but the
// holder may go on: no program can keep another out there, and each goes on as it would alone.
class FolderLock {
public:
  explicit FolderLock(const Text& folder,
                      std::chrono::milliseconds longestWait = std::chrono::seconds(30));
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  [[nodiscard]] bool Held() const { return descriptor_ >= 0; }
  [[nodiscard]] bool MayGoOn() const { return Held() || refused_; }

private:
  int descriptor_ = -1;
  bool refused_ = false;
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
