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

// How long `sync FILE` takes to put the file's bytes on the disk.
double SyncSeconds(const std::filesystem::path& file);

// Puts every written byte on the disk, so that a measure that follows does not pay for the
// writes of the one before.
void SettleDisk();

} // namespace bench
