// A command-line front end of the download library:
//
//   MiniThunderPlatform.exe URL OUTPUT-FILE [REFERRER]
//
// Downloads the URL into the file through one task of the library, showing a progress line on
// standard error. OUTPUT-FILE is taken as Linux names it; one with a backslash in it is refused,
// as the library would take that for a separator. Exits with 0 only when the file is complete;
// else with 1 after naming the library's error code, or with 2 on a wrong command line.

#include "outside/xldl/xldl.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace xldl_record;

constexpr std::int32_t kStatusError = 1;
constexpr std::int32_t kStatusComplete = 4;

// UTF-8 to UTF-16LE; false for input that is not UTF-8.
bool AppendUtf16(std::string_view utf8, std::u16string& out) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    if (length == 0 || i + length > utf8.size()) return false;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return true;
}

// Writes the text with its zero unit into the field; false when it does not fit or is not UTF-8.
bool PutText(std::vector<unsigned char>& record, std::size_t offset, int units,
             std::string_view utf8) {
  std::u16string wide;
  if (!AppendUtf16(utf8, wide) || static_cast<int>(wide.size()) >= units) return false;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    record[offset + 2 * i] = static_cast<unsigned char>(wide[i] & 0xFF);
    record[offset + 2 * i + 1] = static_cast<unsigned char>(wide[i] >> 8);
  }
  return true;
}

template <typename Value> Value Get(const std::vector<unsigned char>& record, std::size_t offset) {
  Value value;
  std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s URL OUTPUT-FILE [REFERRER]\n", argv[0]);
    return 2;
  }
  // OUTPUT-FILE is a Linux path: its folder is the one the kernel finds, through links and "..".
  const std::filesystem::path output(argv[2]);
  const std::string fileName = output.filename().string();
  if (fileName.empty() || fileName == "." || fileName == "..") {
    std::fprintf(stderr, "%s names no file\n", argv[2]);
    return 2;
  }
  std::error_code error;
  const std::filesystem::path found = std::filesystem::canonical(
      output.has_parent_path() ? output.parent_path() : std::filesystem::path("."), error);
  if (error) {
    std::fprintf(stderr, "the folder of %s: %s\n", argv[2], error.message().c_str());
    return 2;
  }
  // The library takes Windows-style folders, drive Z: being the POSIX root, where a backslash
  // separates folders: a backslash in a name cannot be passed on as the letter it is here.
  if (fileName.find('\\') != std::string::npos || found.string().find('\\') != std::string::npos) {
    std::fprintf(stderr,
                 "the path of %s holds a backslash, which the library takes for a separator\n",
                 argv[2]);
    return 2;
  }
  const std::string folder = "Z:" + found.string();
  std::vector<unsigned char> params(kTaskParamsSize, 0);
  if (!PutText(params, kTaskUrlAt, kUrlUnits, argv[1]) ||
      !PutText(params, kFileNameAt, kNameUnits, fileName) ||
      !PutText(params, kSaveFolderAt, kNameUnits, folder) ||
      (argc == 4 && !PutText(params, kRefererAt, kUrlUnits, argv[3]))) {
    std::fprintf(stderr, "an argument is too long or not UTF-8\n");
    return 2;
  }
  XL_Init();
  const std::int32_t task = XL_CreateTask(params.data());
  if (task == 0 || XL_StartTask(task) == 0) {
    std::fprintf(stderr, "the library refused the task\n");
    return 2;
  }
  std::vector<unsigned char> info(kTaskInfoSize);
  for (int polls = 0;;) {
    std::fill(info.begin(), info.end(), 0);
    if (XL_QueryTaskInfoEx(task, info.data()) == 0) return 1;
    const auto status = Get<std::int32_t>(info, kStatusAt);
    if (++polls % 20 == 0 || status == kStatusComplete || status == kStatusError)
      std::fprintf(stderr, "\r%6.2f%%  %.1f MB  %.2f MB/s   ", Get<float>(info, kPercentAt) * 100,
                   Get<std::int64_t>(info, kTotalSizeAt) / 1e6,
                   Get<std::int32_t>(info, kSpeedAt) / 1e6);
    if (status == kStatusComplete) {
      std::fprintf(stderr, "\n");
      return 0;
    }
    if (status == kStatusError) {
      std::fprintf(stderr, "\nerror %d\n", Get<std::int32_t>(info, kErrorCodeAt));
      return 1;
    }
    // Often enough that the end of a fast download is seen at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
