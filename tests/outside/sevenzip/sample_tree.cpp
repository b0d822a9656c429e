/*
 * Makes the fixed sample tree that the archive tests pack and compare against, with repeatable
 * incompressible bytes drawn from a seeded Mersenne Twister.
 */
#include "sample_tree.h"

#include "support/archive_tool.h"

#include <random>

namespace sevenzip_test {

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  // Keeps the low byte of each 32-bit output, so the same seed always gives the same bytes.
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

void WriteSampleTree(const std::filesystem::path& folder) {
  using testing_support::WriteTestFile;
  WriteTestFile(folder / "a.txt", "hello\n");
  WriteTestFile(folder / "empty", "");
  WriteTestFile(folder / "sub" / "中文名.txt", "第一行\n第二行\n");
  WriteTestFile(folder / "sub" / "deeper" / "data.bin", RandomBytes(300 * 1024, 1));
  WriteTestFile(folder / "tool", "#!/bin/sh\necho tool\n");
  // Set to 0755 so that the extraction tests can check the owner's execute bit.
  std::filesystem::permissions(folder / "tool", std::filesystem::perms(0755));
  // An empty folder with no file, which only a folder check can find after extraction.
  std::filesystem::create_directories(folder / "sub" / "空");
}

} // namespace sevenzip_test
