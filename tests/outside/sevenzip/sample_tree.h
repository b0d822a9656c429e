#pragma once
// The files the archive tests pack: folders, a Chinese name, an empty file, an empty folder, an
// executable and a file of some hundred kilobytes.

#include <filesystem>
#include <string>

namespace sevenzip_test {

// `size` bytes that do not compress, the same for the same seed.
std::string RandomBytes(std::size_t size, unsigned seed);

// Writes the sample files into the folder.
void WriteSampleTree(const std::filesystem::path& folder);

} // namespace sevenzip_test
