#include "outside/xldl/task_request.h"

#include "outside/xldl/xldl.h"
#include "platform/fs/windows_path_utf8.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

namespace {

using namespace xldl_record;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// With every separator and drive refused, the name stays inside the save folder; dots inside it
// ("第1集...") are harmless, only "." and ".." themselves name a folder.
bool IsAcceptableFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string_view::npos;
}

// "<name>.part" where that fits; else the name cut at a character boundary and marked with a hash
// of the whole name, so that two long names that begin alike get working files of their own. A
// name that does not fit itself keeps "<name>.part", which cannot be created either: the task
// fails at once instead of at the rename after the whole download.
std::string WorkingNameFor(const std::string& name) {
  constexpr std::string_view kSuffix = ".part";
  if (name.size() + kSuffix.size() <= kLongestFileNameBytes || name.size() > kLongestFileNameBytes)
    return name + std::string(kSuffix);
  char mark[16];
  std::snprintf(mark, sizeof mark, "~%08x",
                static_cast<unsigned>(std::hash<std::string>{}(name)&0xFFFFFFFFu));
  std::size_t cut = kLongestFileNameBytes - kSuffix.size() - std::string_view(mark).size();
  // A UTF-8 continuation byte (10xxxxxx) belongs to the character before it.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + mark + std::string(kSuffix);
}

} // namespace

std::optional<std::string> ReadUtf16Field(const unsigned char* field, int units) {
  std::string text;
  for (int i = 0; i < units; ++i) {
    const char16_t unit = static_cast<char16_t>(field[2 * i] | (field[2 * i + 1] << 8));
    if (unit == 0) return text;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units) return std::nullopt;
      const char16_t low = static_cast<char16_t>(field[2 * i + 2] | (field[2 * i + 3] << 8));
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      AppendUtf8(text, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else {
      AppendUtf8(text, unit);
    }
  }
  return std::nullopt;
}

std::optional<TaskRequest> ReadTaskRequest(const unsigned char* record) {
  if (record == nullptr) return std::nullopt;
  auto url = ReadUtf16Field(record + kTaskUrlAt, kUrlUnits);
  auto referrer = ReadUtf16Field(record + kRefererAt, kUrlUnits);
  auto cookies = ReadUtf16Field(record + kCookiesAt, kCookieUnits);
  auto fileName = ReadUtf16Field(record + kFileNameAt, kNameUnits);
  auto saveFolder = ReadUtf16Field(record + kSaveFolderAt, kNameUnits);
  if (!url || !referrer || !cookies || !fileName || !saveFolder) return std::nullopt;
  // A line break would end the header it is sent in and start another.
  if (url->empty() || HasLineBreak(*url) || HasLineBreak(*referrer) || HasLineBreak(*cookies))
    return std::nullopt;
  if (!IsAcceptableFileName(*fileName)) return std::nullopt;
  auto folder = MapUtf8WindowsPath(*saveFolder);
  if (!folder) return std::nullopt;
  TaskRequest request;
  request.url = std::move(*url);
  request.referrer = std::move(*referrer);
  request.cookies = std::move(*cookies);
  request.target = folder->posix / *fileName;
  request.workingFile = folder->posix / WorkingNameFor(*fileName);
  return request;
}
