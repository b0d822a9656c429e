/*
 * Checks that SetDllLoadFolder stores a folder with exactly one trailing backslash. It adds one
 * when the backslash is missing and keeps one that is already there, while an empty folder stays
 * empty instead of becoming a root. The first check expects that no folder has been set earlier in
 * the process.
 */
#include "platform/dll/dll_load_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(SetDllLoadFolder, AddsOneTrailingBackslash) {
  EXPECT_EQ(GetDllLoadFolder(), "") << "nothing set yet";
  const struct {
    Text folder;
    Text expected;
  } cases[] = {
      {"Z:\\tmp\\orvane", "Z:\\tmp\\orvane\\"},
      {"Z:\\tmp\\orvane\\", "Z:\\tmp\\orvane\\"},
      {"Z:\\tmp\\xldld\\XLDld", "Z:\\tmp\\xldld\\XLDld\\"},
      {"", ""}, // not the root of the file system
  };
  for (const auto& c : cases) {
    SetDllLoadFolder(c.folder);
    EXPECT_EQ(GetDllLoadFolder(), c.expected) << c.folder;
  }
}

} // namespace
