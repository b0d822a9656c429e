// Archives made by 7zz, extracted through the library's exports: every byte comes back, with the
// archive's folders ("x") or all in one folder ("e"), and only the entries asked for.

#include "platform/kernel/gbk_utf8.h"
#include "sample_tree.h"
#include "sevenzip_library.h"
#include "support/archive_tool.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace sevenzip_test {
namespace {

namespace fs = std::filesystem;
using testing_support::Digests;
using testing_support::FilesBelow;
using testing_support::ReadTestFile;
using testing_support::WriteTestFile;

// One way of packing the sample tree: a name for the trace, the archive's extension, the 7zz
// switches, and the password the extraction command passes, empty when there is none.
struct Format {
  const char* name;
  const char* extension;
  std::vector<std::string> arguments;
  Text password;
};

// Covers 7z stored, compressed, and solid with several threads, plus zip under both encryptions.
// The password "secret" matches the -psecret switch given to 7zz.
const Format kFormats[] = {
    {"7z store", ".7z", {"-mx0"}, ""},
    {"7z LZMA2", ".7z", {}, ""},
    {"7z LZMA2 solid, several threads", ".7z", {"-mx9", "-mmt4"}, ""},
    {"zip", ".zip", {"-tzip"}, ""},
    {"zip, AES-256 password", ".zip", {"-tzip", "-psecret", "-mem=AES256"}, "secret"},
    {"zip, ZipCrypto password", ".zip", {"-tzip", "-psecret", "-mem=ZipCrypto"}, "secret"},
};

class Extraction : public ArchiveTest {
protected:
  void SetUp() override { WriteSampleTree(in()); }
};

TEST_F(Extraction, EveryFormatGivesBackTheFoldersAndBytes) {
  // The index names both the archive and its target folder, so each format extracts into a fresh
  // place.
  int index = 0;
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const fs::path archive =
        MakeArchive("sample" + std::to_string(index) + format.extension, format.arguments);
    const fs::path target = out() / std::to_string(index++);
    fs::create_directories(target);
    EXPECT_EQ(SevenZip(ExtractAllCommand(archive, target, format.password)), 0);
    // Compares the digest of every file, by path and content, with the source tree's.
    EXPECT_EQ(Digests(FilesBelow(target)), Digests(FilesBelow(in())));
    // The empty folder holds no file, so FilesBelow cannot see it and only this check proves that
    // it came back.
    EXPECT_TRUE(fs::is_directory(target / "sub" / "空"));
    // The sample tree makes "tool" 0755, and the owner's execute bit must survive extraction.
    EXPECT_EQ(fs::status(target / "tool").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
  }
}

TEST_F(Extraction, CommandEPutsEveryFileIntoTheFolder) {
  const fs::path archive = MakeArchive("sample.7z", {});
  // The escaped "\\\"" ends the folder with a backslash before its closing quote, in the form the
  // program sends.
  const Text command =
      "e  \"" + WindowsPath(archive) + "\" -hide -y \"" + WindowsPath(out()) + "\\\" * -p\"\"";
  EXPECT_EQ(SevenZip(command), 0);
  // Every file appears by its bare name. The folders, including the empty one, do not appear.
  const std::map<std::string, std::string> expected{
      {"a.txt", "hello\n"},
      {"empty", ""},
      {"中文名.txt", ReadTestFile(in() / "sub" / "中文名.txt")},
      {"data.bin", ReadTestFile(in() / "sub" / "deeper" / "data.bin")},
      {"tool", ReadTestFile(in() / "tool")}};
  EXPECT_EQ(Digests(FilesBelow(out())), Digests(expected));
}

TEST_F(Extraction, OnlyTheNamedEntriesAndFoldersAreExtracted) {
  const fs::path archive = MakeArchive("sample.7z", {});
  struct Case {
    const char* names;
    std::vector<std::string> files;
  };
  // Names are matched regardless of case ("A.TXT"), and a folder name takes everything below it.
  // Either slash works as a separator. An empty name or a name with no entry extracts nothing, yet
  // the extraction still returns 0.
  const Case cases[] = {
      {"\"a.txt\" ", {"a.txt"}},
      {"\"A.TXT\" \"sub\\deeper\" ", {"a.txt", "sub/deeper/data.bin"}},
      {"\"sub/中文名.txt\" \"\" ", {"sub/中文名.txt"}},
      {"\"\" ", {}},
      {"\"missing\" ", {}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    const fs::path target = out() / std::to_string(index++);
    fs::create_directories(target);
    const Text command = "x  \"" + WindowsPath(archive) + "\" -hide -y \"" + WindowsPath(target) +
                         "\\\" " + Utf8ToGbk(c.names) + " -p\"\"";
    EXPECT_EQ(SevenZip(command), 0);
    std::map<std::string, std::string> expected;
    for (const std::string& file : c.files) expected.emplace(file, ReadTestFile(in() / file));
    EXPECT_EQ(Digests(FilesBelow(target)), Digests(expected));
  }
}

// The existing a.txt is longer than the packed one, so reading "hello\n" back shows the file was
// replaced whole and not overwritten in place. A file that is not in the archive is left alone.
TEST_F(Extraction, FilesThatAreThereAreReplaced) {
  const fs::path archive = MakeArchive("sample.7z", {});
  WriteTestFile(out() / "a.txt", "an older and longer content");
  WriteTestFile(out() / "kept.txt", "not in the archive");
  EXPECT_EQ(SevenZip(ExtractAllCommand(archive, out())), 0);
  EXPECT_EQ(ReadTestFile(out() / "a.txt"), "hello\n");
  EXPECT_EQ(ReadTestFile(out() / "kept.txt"), "not in the archive");
}

TEST_F(Extraction, AWrongOrMissingPasswordFailsAndLeavesNoFile) {
  const fs::path zip = MakeArchive("secret.zip", {"-tzip", "-psecret", "-mem=AES256"}, "a.txt");
  // Both a wrong password and an empty one must fail without leaving even a partial file.
  for (const Text& password : {Text("wrong"), Text()}) {
    SCOPED_TRACE(password);
    EXPECT_NE(SevenZip(ExtractAllCommand(zip, out(), password)), 0);
    EXPECT_TRUE(FilesBelow(out()).empty());
  }
}

// libarchive cannot decrypt 7z archives; the library says so by failing, never by writing
// encrypted bytes as if they were the files.
TEST_F(Extraction, AnEncrypted7zArchiveFails) {
  const fs::path archive = MakeArchive("secret.7z", {"-t7z", "-psecret"}, "a.txt");
  EXPECT_NE(SevenZip(ExtractAllCommand(archive, out(), "secret")), 0);
  EXPECT_TRUE(FilesBelow(out()).empty());
}

TEST_F(Extraction, SetIdBitsAreNotKept) {
  WriteTestFile(in() / "setid", "#!/bin/sh\n");
  // 06755 sets the setuid and setgid bits on top of rwxr-xr-x.
  ASSERT_EQ(chmod((in() / "setid").c_str(), 06755), 0);
  const fs::path archive = MakeArchive("setid.7z", {}, "setid");
  EXPECT_EQ(SevenZip(ExtractAllCommand(archive, out())), 0);
  struct stat status {};
  ASSERT_EQ(stat((out() / "setid").c_str(), &status), 0);
  // The mask 07000 covers setuid, setgid and sticky, and all of them must be cleared while the
  // owner's execute bit stays.
  EXPECT_EQ(status.st_mode & 07000, 0u);
  EXPECT_EQ(status.st_mode & S_IXUSR, S_IXUSR);
}

} // namespace
} // namespace sevenzip_test
