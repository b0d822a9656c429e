#pragma once
// Real archives made at test time with 7-Zip's command-line tool (Debian 7zip, "7zz"), and the
// files that go into them and come out of them.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Runs 7zz with the arguments, in `workingFolder`; its output is thrown away. True when it ended
// with exit code 0.
bool RunArchiveTool(const std::filesystem::path& workingFolder,
                    const std::vector<std::string>& arguments);

// Writes the file, making its folders.
void WriteTestFile(const std::filesystem::path& file, const std::string& content);

// The whole content of a file; "" when it cannot be read.
std::string ReadTestFile(const std::filesystem::path& file);

// Every regular file below the folder (by path relative to it, "/" between levels) and its
// content.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder);

// The same files with a short stand-in for each content (its size and a hash), so that a failed
// comparison of large files prints a few lines.
std::map<std::string, std::string> Digests(const std::map<std::string, std::string>& files);

} // namespace testing_support
