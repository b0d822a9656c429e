#pragma once
// Looking up files by a Windows-style path whose last component may hold the wildcards "*" (any
// run of characters) and "?" (one character), matched without regard to ASCII case; "*.*" matches
// every name, as on Windows.

#include "platform/kernel/text_types.h"
#include "platform/kernel/windows_types.h"

#include <cstddef>

// The state of one search. A holder that goes out of scope ends its search.
class FindFileHolder {
public:
  FindFileHolder() = default;

private:
  friend Text FindFileEntry(const Text&, DWORD, FindFileHolder&);
  friend void EndFindFile(FindFileHolder&);

  TextArray names_;
  std::size_t next_ = 0;
};

// With a path, starts a new search in the holder and gives the first matching name; with an empty
// path, gives the next name of the holder's search. "" when no (further) name matches. Names come
// without their folder, sorted, without "." and "..". Which entries count depends on the
// attributes: a folder only when FILE_ATTRIBUTE_DIRECTORY is asked for; anything else only when
// no attribute or some attribute other than the folder one is asked for. Hidden and system are not
// kept by this file system, so they narrow nothing.
[[nodiscard]] Text FindFileEntry(const Text& path, DWORD attributes, FindFileHolder& holder);

// Ends the holder's search; the next call with a path starts afresh.
void EndFindFile(FindFileHolder& holder);
