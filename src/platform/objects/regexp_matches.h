#pragma once
// The results of a RegExp's Execute as objects: a collection (Count, Item(i)) of matches (Value,
// FirstIndex, Length, SubMatches), each with its submatch collection (Count, Item(i)). The data
// is plain and fixed once made; indexes count from 0, and FirstIndex counts UTF-16 units.

#include "platform/com/variant.h"

#include <optional>
#include <string>
#include <vector>

struct RegExpMatch {
  std::u16string value;
  std::int32_t firstIndex = 0;
  // One per group; a group that took part in no match is nullopt and reads as empty.
  std::vector<std::optional<std::u16string>> subMatches;
};

ObjectRef MakeMatchCollection(std::vector<RegExpMatch> matches);
