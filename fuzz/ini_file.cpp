// The INI file: reading a value out of any file content, and writing one that reads back.

#include "platform/fs/ini_file.h"
#include "fuzz_input.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

std::filesystem::path g_folder;
std::filesystem::path g_file;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

} // namespace

// Drive C: is a private folder made for this run and removed at its end.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "orvane-fuzz-ini-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  setenv("ORVANE_DATA_DIR", folder.c_str(), 1);
  g_folder = folder;
  g_file = g_folder / "fuzz.ini";
  std::atexit(RemoveFolder);
  return 0;
}

// Fields: the file's content, section, key, value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzInput input(data, size);
  const Text& section = input.Field(1);
  const Text& key = input.Field(2);
  const Text& value = input.Field(3);
  {
    std::ofstream file(g_file, std::ios::binary | std::ios::trunc);
    file << input.Field(0);
  }
  (void)ReadIniValue("C:/fuzz.ini", section, key, value);
  if (WriteIniValue("C:/fuzz.ini", section, key, value)) {
    fuzz::Check(ReadIniValue("C:/fuzz.ini", section, key, "\x01 not found") == TextContent(value),
                "a value written reads back");
  }
  return 0;
}
