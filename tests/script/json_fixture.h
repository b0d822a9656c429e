#pragma once
// The service answers the tests parse, read as the program receives them: UTF-8 turned into GBK.

#include "platform/kernel/text_types.h"
#include "text/code_pages.h"

#include <fstream>
#include <iterator>
#include <string>

inline Text ServiceAnswer(const std::string& name) {
  std::ifstream file(std::string(ORVANE_TEST_SOURCE_DIR) + "/fixtures/" + name, std::ios::binary);
  const std::string utf8((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return Utf8TextToGbk(utf8);
}
