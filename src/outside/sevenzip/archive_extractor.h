#pragma once
// Extracting the entries of an archive (7z or zip, as libarchive reads them) into a folder.
// Entries are streamed to disk block by block, never held whole.
//
// An entry whose name is absolute or holds "..", or whose path goes through a symbolic link of
// the archive, fails the extraction and is not written. Symbolic links, hard links, devices and
// other special entries are not created. Files get ordinary modes (no set-id bits).
#ifndef SEVENZIP_LIBRARY_INTERNAL
#error only the archive library should include this header.
#endif

#include "outside/sevenzip/extract_command.h"

#include <cstdint>

namespace sevenzip {

// The routine given by the program: window, message, state (progress_record.h) and the record.
// False stops the extraction.
using ProgressRoutine = bool (*)(std::int32_t window, std::int32_t message, std::int32_t state,
                                 const void* record);

enum class ExtractResult : int {
  Done = 0,
  BadCommand = 1,
  ArchiveUnreadable = 2,
  EntryRefused = 3,
  WriteFailed = 4,
  Stopped = 5,
};

[[nodiscard]] ExtractResult Extract(const ExtractCommand& command, ProgressRoutine routine);

} // namespace sevenzip
