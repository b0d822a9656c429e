/*
 * Test helpers that read and write whole files in binary mode and inspect or wait on the file
 * system. They report failures through gtest assertions instead of return values.
 */
#include "file_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs_test {

std::string ReadFile(const std::filesystem::path& path) {
  // A missing file leaves the stream unopened, and the result is an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // A fatal assertion in a void helper returns only from this helper, and the calling test carries
  // on.
  ASSERT_TRUE(out.good()) << path;
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type, so a plain 0644
  // file gives 0644. A failed stat leaves status zeroed and gives 0.
  return status.st_mode & 07777;
}

void WriteScript(const std::filesystem::path& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms(0755));
}

std::string AwaitFile(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return ReadFile(path);
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Sorted because directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace fs_test
