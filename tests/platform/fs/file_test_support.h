#pragma once
// Small file helpers for the tests of this folder.

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs_test {

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);
mode_t ModeOf(const std::filesystem::path& path);
// Writes a shell script and makes it executable.
void WriteScript(const std::filesystem::path& path, const std::string& body);
// Waits until a file appears that another process writes, and gives its content; "" when it does
// not appear within a generous while.
std::string AwaitFile(const std::filesystem::path& path);
// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

} // namespace fs_test
