/*
 * Checks how Windows-style paths map to POSIX paths and back. MapWindowsPath sends Z: and rooted
 * paths without a drive to the filesystem root, C: to the sandbox data folder with inPrivateData
 * set, and relative paths to the current folder. Paths with '..', other drives or UNC form are
 * refused. ToPosixPath gives UTF-8, and ToWindowsPath writes GBK Z: paths and returns an empty
 * string when it cannot.
 */
#include "platform/fs/path_mapping.h"

#include "platform/kernel/gbk_literal.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The expected Z: form of an absolute ASCII path, built by hand.
Text ZDrivePath(const fs::path& posix) {
  // Only swaps separators and does no GBK conversion, so it suits ASCII paths alone.
  Text windows = "Z:" + posix.string();
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

// Which folder a case's expected POSIX path is built from.
enum class Base { Root, Data, Current };

struct MappingCase {
  const char* name;
  Text windows;
  Base base;
  std::string below; // UTF-8, relative to the base
};

TEST(MapWindowsPath, MapsDrivesAndSeparators) {
  testing_support::Sandbox sandbox;
  const MappingCase cases[] = {
      {"drive z is the root", "Z:\\home\\u\\x", Base::Root, "home/u/x"},
      {"lower-case drive and slashes", "z:/home/u/x", Base::Root, "home/u/x"},
      {"root alone", "Z:\\", Base::Root, ""},
      {"drive alone", "Z:", Base::Root, ""},
      {"empty and dot components", "Z:\\tmp\\\\a\\.\\b\\", Base::Root, "tmp/a/b"},
      {"cookie file", "C:/cookies.ini", Base::Data, "cookies.ini"},
      {"drive c below", "c:\\sub\\f.txt", Base::Data, "sub/f.txt"},
      {"drive c alone", "C:", Base::Data, ""},
      {"drive c without separator", "C:cookies.ini", Base::Data, "cookies.ini"},
      {"relative", "rel\\f.txt", Base::Current, "rel/f.txt"},
      {"rooted without drive", "\\tmp\\x", Base::Root, "tmp/x"},
      {"gbk name", "Z:\\tmp\\中文"_gbk, Base::Root, "tmp/中文"},
      {"gbk character whose second byte is a backslash", "Z:\\tmp\\\x81\\", Base::Root, "tmp/乗"},
  };
  for (const auto& c : cases) {
    const auto mapped = MapWindowsPath(c.windows);
    ASSERT_TRUE(mapped) << c.name;
    const fs::path base = c.base == Base::Root   ? fs::path("/")
                          : c.base == Base::Data ? sandbox.dataDir()
                                                 : fs::current_path();
    EXPECT_EQ(mapped->posix, c.below.empty() ? base : base / c.below) << c.name;
    EXPECT_EQ(mapped->inPrivateData, c.base == Base::Data) << c.name;
  }
}

// '..' is refused even where it would stay on the drive, and the bytes after an embedded zero
// still count.
TEST(MapWindowsPath, RefusesPathsThatCouldLeadElsewhere) {
  testing_support::Sandbox sandbox;
  const struct {
    const char* name;
    Text windows;
  } cases[] = {
      {"empty", ""},
      {"parent out of drive c", "C:\\..\\escape.txt"},
      {"parent in the middle", "Z:\\tmp\\..\\etc\\passwd"},
      {"parent with slashes", "C:/a/../../b"},
      {"relative parent", "..\\x"},
      {"trailing parent", "a\\.."},
      {"unknown drive", "D:\\x"},
      {"digit drive", "1:\\x"},
      {"unc path", "\\\\server\\share"},
      {"unc path with slashes", "//server/share"},
      {"embedded zero", Text("C:\\a\0\\..\\..\\b", 12)},
  };
  for (const auto& c : cases) EXPECT_FALSE(MapWindowsPath(c.windows)) << c.name;
}

TEST(ToPosixPath, GivesUtf8ForDialogs) {
  testing_support::Sandbox sandbox;
  EXPECT_EQ(ToPosixPath("Z:\\tmp\\视频.flv"_gbk), std::optional<std::string>("/tmp/视频.flv"));
  EXPECT_EQ(ToPosixPath("C:\\a"), std::optional<std::string>((sandbox.dataDir() / "a").string()));
  EXPECT_EQ(ToPosixPath("D:\\a"), std::nullopt);
}

TEST(ToWindowsPath, WritesZDrivePathsInGbk) {
  const struct {
    const char* name;
    fs::path posix;
    Text expected;
  } cases[] = {
      {"root", "/", "Z:\\"},
      {"plain", "/home/u/x", "Z:\\home\\u\\x"},
      {"trailing slash", "/home/u/x/", "Z:\\home\\u\\x"},
      {"dot dot is resolved", "/home/u/../v", "Z:\\home\\v"},
      {"chinese", "/tmp/封面.jpg", "Z:\\tmp\\封面.jpg"_gbk},
      {"relative", "x", ZDrivePath(fs::current_path() / "x")},
      {"empty", "", ""},
      {"backslash in a name", "/tmp/a\\b", ""},
      {"character gbk lacks", "/tmp/\xF0\x9F\x98\x80", ""},
  };
  // Here '..' is resolved rather than refused. An empty result marks failure: a backslash in a
  // name, or a character that GBK lacks.
  for (const auto& c : cases) EXPECT_EQ(ToWindowsPath(c.posix), c.expected) << c.name;
}

TEST(ToWindowsPath, RoundTripsThroughTheMapping) {
  // Mapping the Z: form back must give the same POSIX string, blanks and GBK characters included.
  for (const char* posix : {"/", "/tmp", "/home/u/视频 1.mp4", "/a b/c.d"}) {
    EXPECT_EQ(ToPosixPath(ToWindowsPath(posix)), std::optional<std::string>(posix)) << posix;
  }
}

} // namespace
