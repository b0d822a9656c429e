#include "platform/fs/find_file.h"

#include "file_test_support.h"
#include "platform/fs/file_operations.h"
#include "platform/fs/path_mapping.h"
#include "platform/kernel/gbk_literal.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A folder with a few files of different names and one subfolder.
class FindFileTest : public testing::Test {
protected:
  void SetUp() override {
    // The names are chosen to test case, extension, a name with no extension, a dot file and a GBK
    // name.
    for (const char* name : {"a.txt", "B.TXT", "c.dat", "noext", "视频.flv", ".dotfile"})
      fs_test::WriteFile(folder / name, "x");
    fs::create_directory(folder / "sub");
  }

  // Every name of one search, in the order given.
  TextArray FindAll(const Text& pattern, DWORD attributes) {
    FindFileHolder holder;
    TextArray names;
    // The pattern is given only on the first call, and an empty name stops the loop.
    for (Text name = FindFileEntry(pattern, attributes, holder); !name.empty();
         name = FindFileEntry("", 0, holder))
      names.push_back(name);
    EndFindFile(holder);
    return names;
  }

  testing_support::Sandbox sandbox;
  const fs::path folder = sandbox.dataDir();
};

TEST_F(FindFileTest, MatchesWildcardsAndAttributes) {
  // The search gives names in GBK, so the expected name is built with the _gbk literal.
  const Text video = "视频.flv"_gbk;
  const struct {
    const char* name;
    Text pattern;
    DWORD attributes;
    TextArray expected;
  } cases[] = {
      {"star gives every file",
       "C:\\*",
       0,
       {".dotfile", "B.TXT", "a.txt", "c.dat", "noext", video}},
      {"star dot star is every name",
       "C:\\*.*",
       0,
       {".dotfile", "B.TXT", "a.txt", "c.dat", "noext", video}},
      {"extension ignores case", "C:\\*.txt", 0, {"B.TXT", "a.txt"}},
      {"question mark is one character", "C:\\?.TXT", 0, {"B.TXT", "a.txt"}},
      {"question mark is one gbk character", "C:\\??.flv", 0, {video}},
      {"star in the middle", "C:/*e*t", 0, {"noext"}},
      {"folders only", "C:\\*", FILE_ATTRIBUTE_DIRECTORY, {"sub"}},
      {"folders and files",
       "C:\\*.*",
       FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY,
       {".dotfile", "B.TXT", "a.txt", "c.dat", "noext", "sub", video}},
      {"exact folder asked as folder", "C:\\sub", FILE_ATTRIBUTE_DIRECTORY, {"sub"}},
      {"exact folder asked as file", "C:\\sub", 0, {}},
      {"exact file asked as folder", "C:\\a.txt", FILE_ATTRIBUTE_DIRECTORY, {}},
      {"exact file", "C:\\a.txt", 0, {"a.txt"}},
      {"no match", "C:\\missing*", 0, {}},
      {"missing folder", "C:\\missing\\*", 0, {}},
      {"refused path", "C:\\sub\\..\\*", 0, {}},
      {"drive root", "Z:\\", FILE_ATTRIBUTE_DIRECTORY, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FindAll(c.pattern, c.attributes), c.expected) << c.name;
}

TEST_F(FindFileTest, HolderKeepsItsOwnSearchUntilEnded) {
  // Two holders run interleaved searches without disturbing each other.
  FindFileHolder texts, folders;
  EXPECT_EQ(FindFileEntry("C:\\*.txt", 0, texts), "B.TXT");
  EXPECT_EQ(FindFileEntry("C:\\*", FILE_ATTRIBUTE_DIRECTORY, folders), "sub");
  EXPECT_EQ(FindFileEntry("", 0, texts), "a.txt");
  EXPECT_EQ(FindFileEntry("", 0, texts), "");
  // Once the last match has been given, further calls keep giving an empty name.
  EXPECT_EQ(FindFileEntry("", 0, texts), "") << "an exhausted search stays exhausted";
  EXPECT_EQ(FindFileEntry("", 0, folders), "");

  // A pattern given to a used holder starts a new search in place of the old one.
  EXPECT_EQ(FindFileEntry("C:\\*.dat", 0, texts), "c.dat") << "a new path starts afresh";
  EndFindFile(texts);
  EXPECT_EQ(FindFileEntry("", 0, texts), "") << "nothing after the end";
  // A holder that never started a search gives nothing.
  FindFileHolder fresh;
  EXPECT_EQ(FindFileEntry("", 0, fresh), "");
}

} // namespace
