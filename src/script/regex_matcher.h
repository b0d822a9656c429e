#pragma once
// A regular expression run through the "VBScript.RegExp" object, keeping the subject and the
// match collection of its last Execute. Matches and groups are numbered from 1; positions are
// 0-based byte offsets into the GBK subject. Reads without a successful Execute, or with a number
// out of range, give the empty text, 0, and a position of -2.
//
// A matcher initialises COM on its thread when it is made (a copy too) and undoes that when it is
// destroyed; it lives on that thread.

#include "platform/com/variant.h"
#include "platform/kernel/text_types.h"

#include <cstdint>

class RegexMatcher {
public:
  RegexMatcher();
  ~RegexMatcher();
  RegexMatcher(RegexMatcher&& other) noexcept;
  RegexMatcher(const RegexMatcher&) = delete;
  RegexMatcher& operator=(const RegexMatcher&) = delete;
  RegexMatcher& operator=(RegexMatcher&&) = delete;

  // Second references to the expression and the matches, and a copy of the subject.
  [[nodiscard]] RegexMatcher Copy() const;
  // Ignores case unless told otherwise; multiline and global unless told otherwise. With the
  // quote-word flag every "#引号" in the pattern stands for a double quote. True when the pattern
  // ran, whether or not it matched.
  bool Execute(const Text& pattern, const Text& subject, bool caseSensitive = false,
               bool multiline = true, bool global = true, bool quoteWord = false);
  void Noop();
  Text GetPattern();
  // The last subject with its matches replaced ($1, $& ... as the object reads them).
  Text Replace(const Text& replacement);
  std::int32_t MatchCount();
  Text MatchValue(std::int32_t match, std::int32_t* position = nullptr);
  // The group's text; its position is that of the first occurrence of that text at or after the
  // start of its match.
  Text SubMatch(std::int32_t match, std::int32_t group, std::int32_t* position = nullptr);
  // The number of groups of the first match.
  std::int32_t SubMatchCount();

private:
  ObjectRef Item(std::int32_t match);
  std::int32_t FindInSubject(const Variant& text, const ObjectRef& match);

  ObjectRef RegExpObject;
  ObjectRef Matches;
  Variant Subject;
  // The subject's bytes as given: a character that has no Unicode counterpart (the GBK
  // user-defined areas) comes back from Subject as a one-byte "?", so positions are counted here.
  Text subjectBytes_;
  // Whether this matcher still has its COM initialisation to undo; a moved-from one has not.
  bool initialized_ = true;
};
