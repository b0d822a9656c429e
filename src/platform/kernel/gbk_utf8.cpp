/*
 * Both directions pass through UTF-16 with the code-page functions, so empty, over-long or refused
 * input gives an empty string.
 */
#include "platform/kernel/gbk_utf8.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/wide_strings.h"

std::string GbkToUtf8(std::string_view gbk) {
  return Utf16ToMultiByteString(MultiByteToUtf16String(gbk, CP_GBK), CP_UTF8);
}

Text Utf8ToGbk(std::string_view utf8) {
  return Utf16ToMultiByteString(MultiByteToUtf16String(utf8, CP_UTF8), CP_GBK);
}
