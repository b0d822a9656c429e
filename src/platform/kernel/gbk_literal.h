#pragma once
// Program texts are written as UTF-8 in the source and held as GBK at run time: "获取"_gbk.

#include "platform/kernel/text_types.h"

#include <cstddef>

Text operator""_gbk(const char* utf8, std::size_t length);
