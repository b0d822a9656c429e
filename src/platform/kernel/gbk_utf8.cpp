#include "platform/kernel/gbk_utf8.h"

#include "platform/kernel/codepage.h"

#include <climits>

namespace {

// Both directions go through UTF-16, sized by a query first. An input longer than an int can
// count is not text the program handles; it converts to nothing.
std::string Convert(std::string_view source, UINT from, UINT to) {
  if (source.empty() || source.size() > static_cast<size_t>(INT_MAX)) return {};
  const int sourceLength = static_cast<int>(source.size());
  const int wideLength = MultiByteToWideChar(from, 0, source.data(), sourceLength, nullptr, 0);
  if (wideLength <= 0) return {};
  std::u16string wide(static_cast<size_t>(wideLength), u'\0');
  MultiByteToWideChar(from, 0, source.data(), sourceLength, wide.data(), wideLength);
  const int targetLength =
      WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (targetLength <= 0) return {};
  std::string target(static_cast<size_t>(targetLength), '\0');
  WideCharToMultiByte(to, 0, wide.data(), wideLength, target.data(), targetLength, nullptr,
                      nullptr);
  return target;
}

} // namespace

std::string GbkToUtf8(std::string_view gbk) { return Convert(gbk, CP_GBK, CP_UTF8); }

Text Utf8ToGbk(std::string_view utf8) { return Convert(utf8, CP_UTF8, CP_GBK); }
