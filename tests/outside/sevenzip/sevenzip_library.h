#pragma once
// The archive library as the program meets it: its two exports, called on the built file, and
// what a test needs around them.

#include "platform/kernel/text_types.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace sevenzip_test {

using ProgressRoutine = bool (*)(std::int32_t window, std::int32_t message, std::int32_t state,
                                 const void* record);

// The record the library hands to the routine.
struct ProgressRecord {
  std::int32_t fileSize;
  std::int32_t writtenSize;
  char entryName[513];
  char alignment1[3];
  char destinationName[513];
  char alignment2[3];
  std::uint8_t rest[40];
};
static_assert(sizeof(ProgressRecord) == 1080);

int SevenZip(const Text& commandLine);
void SevenZipSetOwnerWindowEx(ProgressRoutine routine);

// The Windows-style path of a POSIX path, as the program would pass it.
Text WindowsPath(const std::filesystem::path& path);

// The command line the program sends for an extraction of everything with the archive's
// folders.
Text ExtractAllCommand(const std::filesystem::path& archive, const std::filesystem::path& folder,
                       const Text& password = {});

// A sandbox with a source folder (`in`) to make archives of, an archive folder (`archives`) and a
// target (`out`) inside a folder of its own (`box`), so that anything written beside the target
// shows up.
class ArchiveTest : public testing::Test {
protected:
  ArchiveTest();
  std::filesystem::path in() const { return sandbox_.root() / "in"; }
  std::filesystem::path archives() const { return sandbox_.root() / "archives"; }
  std::filesystem::path box() const { return sandbox_.root() / "box"; }
  std::filesystem::path out() const { return box() / "out"; }

  // 7zz a <archive> <arguments...> <what>, run in `in`; the archive lies in `archives`.
  std::filesystem::path MakeArchive(const std::string& name, std::vector<std::string> arguments,
                                    const std::string& what = ".");

  testing_support::Sandbox sandbox_;
};

} // namespace sevenzip_test
