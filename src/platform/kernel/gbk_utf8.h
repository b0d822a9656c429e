#pragma once
// Program text is GBK; the operating system, Qt and the file system speak UTF-8. These two
// conversions are the one crossing point. Bytes that are not valid in the source encoding become
// U+FFFD, and characters that GBK lacks become "?", as the code-page functions do.

#include "platform/kernel/text_types.h"

#include <string>
#include <string_view>

[[nodiscard]] std::string GbkToUtf8(std::string_view gbk);
[[nodiscard]] Text Utf8ToGbk(std::string_view utf8);
