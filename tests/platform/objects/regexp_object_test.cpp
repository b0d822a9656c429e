/*
 * Tests the VBScript.RegExp object created through the registry, driving it only by member names.
 * The fixture initialises COM and creates one object per test. Configure sets all four options
 * before each case so that none carry over. Matches turns the collection that Execute returns into
 * ExpectedMatch values by reading Count and each Item, then each match's SubMatches. The tests
 * cover matching options and positions, the replacement syntax, refused members and indexes, and
 * patterns that fail to compile or backtrack too long.
 */
#include "dispatch_calls.h"
#include "platform/objects/object_registry.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// groups holds one entry per capture group. std::nullopt marks a group whose Item is not a string,
// as with a group that took no part in the match.
struct ExpectedMatch {
  std::u16string value;
  std::int32_t firstIndex;
  std::vector<std::optional<std::u16string>> groups;
};

class RegExpTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CreateObjectByProgId("VBScript.RegExp", regexp), S_OK);
  }
  // The object is released before CoUninitialize so that nothing still holds it once the thread's
  // COM use has ended.
  void TearDown() override {
    regexp.reset();
    CoUninitialize();
  }

  void Configure(std::u16string pattern, bool ignoreCase, bool global, bool multiline) {
    ASSERT_EQ(Put(regexp, "Pattern", std::move(pattern)), S_OK);
    ASSERT_EQ(Put(regexp, "IgnoreCase", ignoreCase), S_OK);
    ASSERT_EQ(Put(regexp, "Global", global), S_OK);
    ASSERT_EQ(Put(regexp, "Multiline", multiline), S_OK);
  }

  // Length is not stored but is checked against the value's size in UTF-16 units, so a mismatch
  // shows up as a separate failure.
  std::vector<ExpectedMatch> Matches(std::u16string subject) {
    const auto outcome = Call(regexp, "Execute", {std::move(subject)});
    EXPECT_EQ(outcome.result, S_OK);
    std::vector<ExpectedMatch> found;
    const ObjectRef collection = AsObject(outcome);
    // If Execute failed, the EXPECT above has already recorded it, and an empty list is then
    // compared.
    if (collection == nullptr) return found;
    const auto count = std::get<std::int32_t>(Get(collection, "Count").value);
    for (std::int32_t i = 0; i < count; ++i) {
      const ObjectRef match = AsObject(Get(collection, "Item", {i}));
      ExpectedMatch& entry = found.emplace_back();
      entry.value = std::get<std::u16string>(Get(match, "Value").value);
      entry.firstIndex = std::get<std::int32_t>(Get(match, "FirstIndex").value);
      EXPECT_EQ(Get(match, "Length").value, Variant(static_cast<std::int32_t>(entry.value.size())));
      const ObjectRef groups = AsObject(Get(match, "SubMatches"));
      const auto groupCount = std::get<std::int32_t>(Get(groups, "Count").value);
      for (std::int32_t k = 0; k < groupCount; ++k) {
        const Variant group = Get(groups, "Item", {k}).value;
        if (const auto* text = std::get_if<std::u16string>(&group)) entry.groups.push_back(*text);
        else entry.groups.push_back(std::nullopt);
      }
    }
    return found;
  }

  ObjectRef regexp;
};

// EXPECT_EQ on vectors of ExpectedMatch needs this equality.
bool operator==(const ExpectedMatch& a, const ExpectedMatch& b) {
  return a.value == b.value && a.firstIndex == b.firstIndex && a.groups == b.groups;
}

// Empty matches advance by one, so x* over ab matches the empty string at 0, 1 and 2, one more
// than the subject's length. Positions count UTF-16 units, so after one BMP character and one
// surrogate pair the b sits at index 3.
TEST_F(RegExpTest, ExecuteFindsMatchesWithTheirGroupsAndUtf16Positions) {
  const struct {
    const char* label;
    std::u16string pattern;
    bool ignoreCase, global, multiline;
    std::u16string subject;
    std::vector<ExpectedMatch> matches;
  } cases[] = {
      {"groups, one unused",
       u"a(b)?c",
       false,
       true,
       false,
       u"ac abc",
       {{u"ac", 0, {std::nullopt}}, {u"abc", 3, {u"b"}}}},
      {"not global: the first only", u"a", false, false, false, u"aaa", {{u"a", 0, {}}}},
      {"empty matches move on",
       u"x*",
       false,
       true,
       false,
       u"ab",
       {{u"", 0, {}}, {u"", 1, {}}, {u"", 2, {}}}},
      {"multiline anchors", u"^b", false, true, true, u"a\nb", {{u"b", 2, {}}}},
      {"single-line anchors", u"^b", false, true, false, u"a\nb", {}},
      {"ignore case", u"meta", true, true, false, u"<META>", {{u"META", 1, {}}}},
      {"case kept", u"meta", false, true, false, u"<META>", {}},
      {"index in UTF-16 units", u"b", false, true, false, u"\u4E2D\U0001F600b", {{u"b", 3, {}}}},
      {"lazy quantifier",
       u"<.+?>",
       false,
       true,
       false,
       u"<a><b>",
       {{u"<a>", 0, {}}, {u"<b>", 3, {}}}},
      {"quotes and slashes are pattern text",
       u"\"/'",
       false,
       true,
       false,
       u"x\"/'y",
       {{u"\"/'", 1, {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Configure(c.pattern, c.ignoreCase, c.global, c.multiline);
    EXPECT_EQ(Matches(c.subject), c.matches);
  }
}

// With the pattern a(\d) on a1 a2, $1 is the digit, $& is the whole match and $$ is a literal
// dollar, so $$& gives $& each time. Without Global only the first match, a1, is replaced.
TEST_F(RegExpTest, ReplaceUsesTheReplacementSyntax) {
  const struct {
    bool global;
    std::u16string replacement, result;
  } cases[] = {
      {true, u"<$1>", u"<1> <2>"},
      {false, u"<$1>", u"<1> a2"},
      {true, u"$$&", u"$& $&"},
      {true, u"[$&]", u"[a1] [a2]"},
  };
  for (const auto& c : cases) {
    Configure(u"a(\\d)", false, c.global, false);
    const auto outcome =
        Call(regexp, "Replace", {std::u16string(u"a1 a2"), std::u16string(c.replacement)});
    EXPECT_EQ(outcome.result, S_OK);
    EXPECT_EQ(outcome.value, Variant(c.result))
        << std::string(c.replacement.begin(), c.replacement.end());
  }
}

// The defaults read back as an empty pattern and Global false. One match makes index 0 the only
// valid Item, so 1, -1 and a missing index each give E_INVALIDARG. The pattern has no groups, so
// SubMatches has no item 0.
TEST_F(RegExpTest, RefusesWhatItDoesNotHave) {
  EXPECT_EQ(Put(regexp, "Singleline", true), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Get(regexp, "Pattern").value, Variant(std::u16string()));
  EXPECT_EQ(Get(regexp, "Global").value, Variant(false));

  Configure(u"a", false, true, false);
  const ObjectRef collection = AsObject(Call(regexp, "Execute", {std::u16string(u"a")}));
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(Get(collection, "Item", {std::int32_t{1}}).result, E_INVALIDARG);
  EXPECT_EQ(Get(collection, "Item", {std::int32_t{-1}}).result, E_INVALIDARG);
  EXPECT_EQ(Get(collection, "Item").result, E_INVALIDARG);
  const ObjectRef groups = AsObject(Get(AsObject(Get(collection, "Item", {0})), "SubMatches"));
  EXPECT_EQ(Get(groups, "Item", {std::int32_t{0}}).result, E_INVALIDARG);
}

// Syntax errors and a pattern nested 100000 deep make both Execute and Replace fail with
// DISP_E_EXCEPTION rather than return an empty result.
TEST_F(RegExpTest, PatternsThatDoNotCompileFail) {
  const std::u16string patterns[] = {u"(", u"a{2,1}", u"[b-a]", u"*",
                                     std::u16string(100000, u'(') + std::u16string(100000, u')')};
  for (const auto& pattern : patterns) {
    Configure(pattern, false, true, false);
    EXPECT_EQ(Call(regexp, "Execute", {std::u16string(u"abc")}).result, DISP_E_EXCEPTION)
        << std::string(pattern.begin(), pattern.begin() + std::min<std::size_t>(pattern.size(), 8));
    EXPECT_EQ(Call(regexp, "Replace", {std::u16string(u"abc"), std::u16string()}).result,
              DISP_E_EXCEPTION);
  }
}

// The engine stops a match that backtracks without end at its step limit; with these subjects
// that takes some seconds, not forever.
TEST_F(RegExpTest, CatastrophicBacktrackingEnds) {
  // The subject has no b, so every split of the a's gets tried. The expected result is an
  // exception, not an empty collection.
  Configure(u"(a+)+b", false, true, false);
  EXPECT_EQ(Call(regexp, "Execute", {std::u16string(1024, u'a')}).result, DISP_E_EXCEPTION);
}

} // namespace
