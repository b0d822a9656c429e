#include "platform/kernel/gbk_literal.h"

#include "platform/kernel/codepage.h"

Text operator""_gbk(const char* utf8, std::size_t length) {
  if (length == 0) return {};
  const int sourceLength = static_cast<int>(length);
  std::u16string wide(
      static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8, sourceLength, nullptr, 0)), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, sourceLength, wide.data(), static_cast<int>(wide.size()));
  const int wideLength = static_cast<int>(wide.size());
  Text gbk(static_cast<size_t>(WideCharToMultiByte(CP_GBK, 0, wide.data(), wideLength, nullptr, 0,
                                                   nullptr, nullptr)),
           '\0');
  WideCharToMultiByte(CP_GBK, 0, wide.data(), wideLength, gbk.data(), static_cast<int>(gbk.size()),
                      nullptr, nullptr);
  return gbk;
}
