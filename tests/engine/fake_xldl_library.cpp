// A stand-in "xldl.dll" that records how the binding calls it. Each call appends a line to
// calls.log in the folder named by ORVANE_FAKE_XLDL_DIR; XL_CreateTask keeps the record it was
// given in params.bin, and makes none while a file "refuse" is there; XL_QueryTaskInfoEx answers
// with the bytes of info.bin, and fails (after scribbling over the record) when there is no such
// file.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr std::size_t kTaskParamsSize = 26564;
constexpr std::size_t kTaskInfoSize = 1432;
constexpr std::int32_t kTaskId = 42;

std::string Folder() {
  const char* folder = std::getenv("ORVANE_FAKE_XLDL_DIR");
  return folder == nullptr ? std::string(".") : std::string(folder);
}

void Log(const std::string& line) {
  std::ofstream(Folder() + "/calls.log", std::ios::app) << line << "\n";
}

std::string Utf16ToAscii(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

} // namespace

FAKE_EXPORT std::int32_t XL_SetMiniTpPath(const char16_t* path) {
  Log("XL_SetMiniTpPath " + (path == nullptr ? std::string("(null)") : Utf16ToAscii(path)));
  return 0;
}

FAKE_EXPORT std::int32_t XL_Init() {
  Log("XL_Init");
  return 5;
}

FAKE_EXPORT std::int32_t XL_UnInit() {
  Log("XL_UnInit");
  return 77;
}

FAKE_EXPORT std::int32_t XL_CreateTask(const void* params) {
  Log("XL_CreateTask");
  std::ofstream(Folder() + "/params.bin", std::ios::binary)
      .write(static_cast<const char*>(params), kTaskParamsSize);
  return std::ifstream(Folder() + "/refuse") ? 0 : kTaskId;
}

FAKE_EXPORT std::int32_t XL_StartTask(std::int32_t id) { return id == kTaskId ? 1 : 0; }
FAKE_EXPORT std::int32_t XL_StopTask(std::int32_t id) { return id + 1; }
FAKE_EXPORT std::int32_t XL_ForceStopTask(std::int32_t id) { return id + 2; }
FAKE_EXPORT std::int32_t XL_DeleteTask(std::int32_t id) { return id + 3; }

FAKE_EXPORT std::int32_t XL_QueryTaskInfoEx(std::int32_t, void* info) {
  std::ifstream in(Folder() + "/info.bin", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() != kTaskInfoSize) {
    std::memset(info, 0x7F, kTaskInfoSize);
    return 0;
  }
  std::memcpy(info, bytes.data(), kTaskInfoSize);
  return 1;
}

FAKE_EXPORT std::int32_t XL_SetUploadSpeedLimit(std::int32_t first, std::int32_t second) {
  Log("XL_SetUploadSpeedLimit " + std::to_string(first) + " " + std::to_string(second));
  return 0;
}
