/*
 * Each literal is converted afresh at every evaluation, through Utf8ToGbk.
 */
#include "platform/kernel/gbk_literal.h"

#include "platform/kernel/gbk_utf8.h"

Text operator""_gbk(const char* utf8, std::size_t length) {
  return Utf8ToGbk(std::string_view(utf8, length));
}
