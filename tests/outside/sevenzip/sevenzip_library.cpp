/*
 * Loads the built library with dlopen and calls its SevenZip and SevenZipSetOwnerWindowEx exports
 * through function pointers. Each export is looked up on first use and cached in a function-local
 * static. Alongside this, it builds Windows-style paths and extraction command lines, and
 * ArchiveTest sets up its folders and packs archives with 7zz.
 */
#include "sevenzip_library.h"

#include "platform/fs/path_mapping.h"
#include "support/archive_tool.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace sevenzip_test {
namespace {

void* Export(const char* name) {
  // Opened once, with all symbols resolved at load time. If loading fails, every lookup returns
  // null.
  static void* const library = dlopen(SEVENZIP_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  return dlsym(library, name);
}

} // namespace

int SevenZip(const Text& commandLine) {
  using Function = int (*)(std::int32_t, const char*, char*, std::uint32_t);
  // A missing export records a test failure and makes every call return -1.
  static const auto function = reinterpret_cast<Function>(Export("SevenZip"));
  if (function == nullptr) ADD_FAILURE() << "no SevenZip export";
  return function != nullptr ? function(0, commandLine.c_str(), nullptr, 0) : -1;
}

void SevenZipSetOwnerWindowEx(ProgressRoutine routine) {
  using Function = int (*)(std::int32_t, ProgressRoutine);
  static const auto function = reinterpret_cast<Function>(Export("SevenZipSetOwnerWindowEx"));
  if (function == nullptr) ADD_FAILURE() << "no SevenZipSetOwnerWindowEx export";
  else function(0, routine);
}

Text WindowsPath(const std::filesystem::path& path) { return ToWindowsPath(path); }

Text ExtractAllCommand(const std::filesystem::path& archive, const std::filesystem::path& folder,
                       const Text& password) {
  // The result has the form x  "<archive>" -hide -y "<folder>\" * -p"<password>", so an empty
  // password still gives -p"".
  return "x  \"" + WindowsPath(archive) + "\" -hide -y \"" + WindowsPath(folder) + "\\\" * -p\"" +
         password + "\"";
}

ArchiveTest::ArchiveTest() {
  std::filesystem::create_directories(in());
  std::filesystem::create_directories(archives());
  std::filesystem::create_directories(out());
  // Clears any routine that an earlier test may have left registered.
  SevenZipSetOwnerWindowEx(nullptr);
}

std::filesystem::path ArchiveTest::MakeArchive(const std::string& name,
                                               std::vector<std::string> arguments,
                                               const std::string& what) {
  const std::filesystem::path archive = archives() / name;
  // The 7zz arguments become a -bd <archive> <switches...> <what>.
  arguments.insert(arguments.begin(), {"a", "-bd", archive.string()});
  arguments.push_back(what);
  EXPECT_TRUE(testing_support::RunArchiveTool(in(), arguments)) << name;
  return archive;
}

} // namespace sevenzip_test
