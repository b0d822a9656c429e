/*
 * Wraps the VBScript.RegExp COM object. Execute makes a fresh object, sets its options and
 * pattern, and keeps the returned match collection together with the subject, both as a Variant
 * and as its original bytes. The read methods go through Item, which turns 1-based match numbers
 * into the collection's 0-based index. They report positions through FindInSubject, which finds a
 * match's text again in the UTF-16 subject from FirstIndex on and converts that unit into a GBK
 * byte offset. Each matcher undoes its own COM initialisation through initialized_.
 */
#include "script/regex_matcher.h"

#include "platform/com/variant_conversion.h"
#include "platform/kernel/ascii_case.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/wide_strings.h"
#include "text/com_apartment.h"
#include "text/com_calls.h"
#include "text/replacing.h"
#include "text/value_text.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// The first unit at `from` or later where `sought` begins, folding ASCII letters only when asked.
// As a search of the text routines, an empty text is found at the very start whenever anything is
// left to search.
std::optional<std::size_t> FindUnits(std::u16string_view subject, std::u16string_view sought,
                                     std::size_t from, bool ignoreCase) {
  // Nothing is left to search once from reaches the end, so an empty match at the very end of the
  // subject is not found.
  if (from >= subject.size()) return std::nullopt;
  if (sought.empty()) return 0;
  // Folding goes through ToAsciiLower, so letters outside ASCII must match exactly even when
  // ignoreCase is set.
  const auto same = [ignoreCase](char16_t a, char16_t b) {
    return ignoreCase ? ToAsciiLower(a) == ToAsciiLower(b) : a == b;
  };
  const auto found = std::search(subject.begin() + static_cast<std::ptrdiff_t>(from), subject.end(),
                                 sought.begin(), sought.end(), same);
  if (found == subject.end()) return std::nullopt;
  return static_cast<std::size_t>(found - subject.begin());
}

} // namespace

// Initialises COM on this thread; initialized_ starts true, so the destructor undoes it.
RegexMatcher::RegexMatcher() { ComInitializeWithParam(this); }

// The moved-from matcher's flag is cleared, so only one of the two uninitialises COM.
RegexMatcher::RegexMatcher(RegexMatcher&& other) noexcept
    : RegExpObject(std::move(other.RegExpObject)), Matches(std::move(other.Matches)),
      Subject(std::move(other.Subject)), subjectBytes_(std::move(other.subjectBytes_)),
      initialized_(std::exchange(other.initialized_, false)) {}

RegexMatcher::~RegexMatcher() {
  // The objects and the subject are released before COM is uninitialised on this thread, keeping
  // every release inside the initialised period.
  ComRelease(RegExpObject);
  ComRelease(Matches);
  ClearVariant(Subject);
  if (initialized_) ComUninitialize();
}

RegexMatcher RegexMatcher::Copy() const {
  // The copy runs the default constructor, so it makes its own COM initialisation and undoes it on
  // destruction, apart from this matcher's.
  RegexMatcher copy;
  ComCopyReference(RegExpObject, copy.RegExpObject);
  ComCopyReference(Matches, copy.Matches);
  copy.Subject = CopyVariant(Subject);
  copy.subjectBytes_ = subjectBytes_;
  return copy;
}

bool RegexMatcher::Execute(const Text& pattern, const Text& subject, bool caseSensitive,
                           bool multiline, bool global, bool quoteWord) {
  // Releasing the previous object and matches first means a failed Execute leaves them empty
  // rather than stale, and the reads then give their empty results.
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
  // The subject is kept twice: as a Variant for the object's Execute and Replace, and as bytes for
  // turning unit positions into byte offsets.
  AssignVariant(Subject, subject);
  subjectBytes_ = TextContent(subject);
  Matches = ComCallObjectMethod(RegExpObject, "Execute", Subject);
  // True whenever Execute gave back a collection, even one whose Count is 0.
  return !ComIsEmpty(Matches);
}

void RegexMatcher::Noop() {}

Text RegexMatcher::GetPattern() {
  // Without a successful Execute there is no object to ask, so the empty text comes back.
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
  const Variant value = ComGetProperty(item, "Value");
  // The position search runs only when the caller asks for a position.
  if (position != nullptr) *position = FindInSubject(value, item);
  return VariantToText(value);
}

Text RegexMatcher::SubMatch(std::int32_t match, std::int32_t group, std::int32_t* position) {
  const ObjectRef item = Item(match);
  const ObjectRef groups = ComGetObjectProperty(item, "SubMatches");
  // Callers number groups from 1 and SubMatches numbers them from 0, so group 2 reads Item(1).
  const Variant value = ComGetProperty(groups, "Item", group - 1);
  if (position != nullptr) {
    // A group outside 1..Count gets -2 without a search; with 2 groups, group 0 or 3 gives -2.
    const bool exists = group >= 1 && group <= ToInteger(ComGetNumberProperty(groups, "Count"));
    *position = exists ? FindInSubject(value, item) : -2;
  }
  return VariantToText(value);
}

std::int32_t RegexMatcher::SubMatchCount() {
  // Reads the groups of match 1 only.
  return ToInteger(ComGetNumberProperty(ComGetObjectProperty(Item(1), "SubMatches"), "Count"));
}

ObjectRef RegexMatcher::Item(std::int32_t match) {
  // Match 1 is the collection's item 0.
  return ComGetObjectProperty(Matches, "Item", match - 1);
}

// FirstIndex counts UTF-16 units of the subject as the object holds it, where every character
// of the GBK subject is one unit. The text is looked for there, from the match's first unit on,
// and the unit where it begins is then counted out in the subject's own bytes.
std::int32_t RegexMatcher::FindInSubject(const Variant& text, const ObjectRef& match) {
  if (ComIsEmpty(match)) return -2;
  // Positions need the UTF-16 form of the subject; when Subject holds anything else, -2 comes
  // back.
  const auto* subject = std::get_if<std::u16string>(&Subject);
  if (subject == nullptr) return -2;
  // A negative FirstIndex is clamped to 0, so the search starts at the subject's first unit.
  const auto firstIndex =
      static_cast<std::size_t>(std::max(0, ToInteger(ComGetNumberProperty(match, "FirstIndex"))));
  // A value that cannot become a string is searched for as the empty text.
  const std::u16string sought = CoerceToString(text).value_or(std::u16string());
  // The search folds case exactly when the expression did, as read back from the object.
  const bool ignoreCase = VariantToBool(ComGetProperty(RegExpObject, "IgnoreCase"));
  const auto unit =
      FindUnits(*subject, std::u16string_view(sought.c_str()), firstIndex, ignoreCase);
  if (!unit) return -2;
  // Example: in subject "中ab" the match "b" begins at unit 2; the two-byte 中 and the one-byte a
  // put it at byte 3.
  return static_cast<std::int32_t>(GbkBytesOfUnits(TextContent(subjectBytes_), *unit));
}
