#include "script/regex_matcher.h"

#include "platform/kernel/gbk_literal.h"
#include "text/com_apartment.h"
#include "text/com_calls.h"
#include "text/replacing.h"
#include "text/search.h"
#include "text/value_text.h"

#include <algorithm>
#include <utility>

RegexMatcher::RegexMatcher() { ComInitializeWithParam(this); }

RegexMatcher::RegexMatcher(RegexMatcher&& other) noexcept
    : RegExpObject(std::move(other.RegExpObject)), Matches(std::move(other.Matches)),
      Subject(std::move(other.Subject)), initialized_(std::exchange(other.initialized_, false)) {}

RegexMatcher::~RegexMatcher() {
  ComRelease(RegExpObject);
  ComRelease(Matches);
  ClearVariant(Subject);
  if (initialized_) ComUninitialize();
}

RegexMatcher RegexMatcher::Copy() const {
  RegexMatcher copy;
  ComCopyReference(RegExpObject, copy.RegExpObject);
  ComCopyReference(Matches, copy.Matches);
  copy.Subject = CopyVariant(Subject);
  return copy;
}

bool RegexMatcher::Execute(const Text& pattern, const Text& subject, bool caseSensitive,
                           bool multiline, bool global, bool quoteWord) {
  ComRelease(RegExpObject);
  ComRelease(Matches);
  ComCreateObject(RegExpObject, "VBScript.RegExp");
  ComSetProperty(RegExpObject, "IgnoreCase", !caseSensitive);
  ComSetProperty(RegExpObject, "Multiline", multiline);
  ComSetProperty(RegExpObject, "Singleline", true); // the object has no such member
  ComSetProperty(RegExpObject, "Global", global);
  ComSetProperty(RegExpObject, "Pattern",
                 quoteWord ? ReplaceText(pattern, "#引号"_gbk, "\"", 1, std::nullopt, true)
                           : pattern);
  AssignVariant(Subject, subject);
  Matches = ComCallObjectMethod(RegExpObject, "Execute", Subject);
  return !ComIsEmpty(Matches);
}

void RegexMatcher::Noop() {}

Text RegexMatcher::GetPattern() {
  if (ComIsEmpty(RegExpObject)) return {};
  return ComGetTextProperty(RegExpObject, "Pattern");
}

Text RegexMatcher::Replace(const Text& replacement) {
  return ComCallTextMethod(RegExpObject, "Replace", Subject, replacement);
}

std::int32_t RegexMatcher::MatchCount() {
  return ToInteger(ComGetNumberProperty(Matches, "Count"));
}

Text RegexMatcher::MatchValue(std::int32_t match, std::int32_t* position) {
  const ObjectRef item = Item(match);
  const Text text = VariantToText(ComGetProperty(item, "Value"));
  if (position != nullptr) *position = FindInSubject(text, item);
  return text;
}

Text RegexMatcher::SubMatch(std::int32_t match, std::int32_t group, std::int32_t* position) {
  const ObjectRef item = Item(match);
  const ObjectRef groups = ComGetObjectProperty(item, "SubMatches");
  const Text text = VariantToText(ComGetProperty(groups, "Item", group - 1));
  if (position != nullptr) {
    const bool exists = group >= 1 && group <= ToInteger(ComGetNumberProperty(groups, "Count"));
    *position = exists ? FindInSubject(text, item) : -2;
  }
  return text;
}

std::int32_t RegexMatcher::SubMatchCount() {
  return ToInteger(ComGetNumberProperty(ComGetObjectProperty(Item(1), "SubMatches"), "Count"));
}

ObjectRef RegexMatcher::Item(std::int32_t match) {
  return ComGetObjectProperty(Matches, "Item", match - 1);
}

// FirstIndex counts UTF-16 units; the subject's first FirstIndex units, written in GBK, are as
// many bytes long as the match's byte offset. The search from there confirms the text, so a
// match that is not found gives -2.
std::int32_t RegexMatcher::FindInSubject(const Text& text, const ObjectRef& match) {
  if (ComIsEmpty(match)) return -2;
  const auto* subject = std::get_if<std::u16string>(&Subject);
  if (subject == nullptr) return -2;
  const auto firstIndex =
      static_cast<std::size_t>(std::max(0, ToInteger(ComGetNumberProperty(match, "FirstIndex"))));
  const Text before = VariantToText(subject->substr(0, std::min(firstIndex, subject->size())));
  const bool ignoreCase = VariantToBool(ComGetProperty(RegExpObject, "IgnoreCase"));
  return FindText(VariantToText(Subject), text, static_cast<int>(before.size()) + 1, ignoreCase) -
         1;
}
