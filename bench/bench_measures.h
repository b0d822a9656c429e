#pragma once
// Measures and data that several benchmarks share.

#include <cstddef>
#include <filesystem>
#include <string>

namespace bench {

// A file of `bytes` pseudo-random bytes (fixed seed), so that no compression along the way helps.
void WriteRandomFile(const std::filesystem::path& file, std::size_t bytes);

// curl's own measure of one transfer, without the start of its process.
double CurlSeconds(const std::string& url, const std::filesystem::path& output = "/dev/null");

} // namespace bench
