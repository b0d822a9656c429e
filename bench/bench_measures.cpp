/*
 * Shared helpers for the benchmarks: a seeded pseudo-random data file, curl's self-reported
 * transfer time, the time to sync one file, and a flush of all pending writes before a measure.
 */
#include "bench_measures.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace bench {

void WriteRandomFile(const std::filesystem::path& file, std::size_t bytes) {
  // Seed 1 makes every run write the same bytes.
  std::mt19937_64 generator(1);
  // 2^17 words of 8 bytes is 1 MiB per write; for 200,000,000 bytes that is 190 full blocks, then
  // a last write of 770,560 bytes cut by the min.
  std::vector<std::uint64_t> block(1 << 17);
  std::ofstream out(file, std::ios::binary);
  for (std::size_t written = 0; written < bytes; written += block.size() * 8) {
    for (auto& word : block) word = generator();
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(std::min(block.size() * 8, bytes - written)));
  }
}

double CurlSeconds(const std::string& url, const std::filesystem::path& output) {
  const std::string command =
      "curl -s -o '" + output.string() + "' -w '%{time_total}' '" + url + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run curl");
  double seconds = 0;
  // If curl prints no number, the transfer counts as 0 seconds.
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
  pclose(pipe);
  return seconds;
}

double SyncSeconds(const std::filesystem::path& file) {
  const std::string command = "sync '" + file.string() + "'";
  const auto start = std::chrono::steady_clock::now();
  // The time includes starting the `sync` process, not only the flush.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("sync failed");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SettleDisk() { ::sync(); }

} // namespace bench
