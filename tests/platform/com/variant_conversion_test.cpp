/*
 * Tests coercion of Variant values to bool, double, int32 and UTF-16 text, and ASCII-only case
 * folding in NamesMatch. Each row gives the result for every target, with an empty optional where
 * the coercion must fail.
 */
#include "platform/com/dispatch.h"
#include "platform/com/variant_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ConversionCase {
  const char* label;
  Variant value;
  std::optional<bool> asBool;
  std::optional<double> asDouble;
  std::optional<std::int32_t> asInt32;
  std::optional<std::u16string> asString;
};

TEST(VariantConversion, FollowsTheComCoercionRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // True becomes -1 and the text "True", as with COM's VARIANT_TRUE. Doubles round half to even,
  // so 2.5 gives 2 and 3.5 gives 4. Text may carry surrounding spaces, a sign and an exponent,
  // while full-width digits, spelt-out NaN or infinity, and values beyond double fail every
  // numeric target.
  const ConversionCase cases[] = {
      {"empty", std::monostate{}, false, 0.0, 0, u""},
      {"null", VariantNull{}, {}, {}, {}, {}},
      {"true", true, true, -1.0, -1, u"True"},
      {"false", false, false, 0.0, 0, u"False"},
      {"int", std::int32_t{-42}, true, -42.0, -42, u"-42"},
      {"double", 2.5, true, 2.5, 2, u"2.5"},
      {"double rounds half to even", 3.5, true, 3.5, 4, u"3.5"},
      {"double beyond int32", 1e10, true, 1e10, {}, u"10000000000"},
      {"fraction", 0.1, true, 0.1, 0, u"0.1"},
      {"not a number", nan, true, nan, {}, u"NaN"},
      {"number text", std::u16string(u" 12 "), true, 12.0, 12, u" 12 "},
      {"signed number text", std::u16string(u"+1.5e1"), true, 15.0, 15, u"+1.5e1"},
      {"boolean text", std::u16string(u"TRUE"), true, {}, {}, u"TRUE"},
      {"other text", std::u16string(u"12abc"), {}, {}, {}, u"12abc"},
      {"empty text", std::u16string(), {}, {}, {}, u""},
      {"wide digits", std::u16string(u"\uFF11"), {}, {}, {}, u"\uFF11"},
      {"not a number spelt out", std::u16string(u"nan"), {}, {}, {}, u"nan"},
      {"infinity spelt out", std::u16string(u"-Infinity"), {}, {}, {}, u"-Infinity"},
      {"short infinity", std::u16string(u"inf"), {}, {}, {}, u"inf"},
      {"number text beyond double", std::u16string(u"1e400"), {}, {}, {}, u"1e400"},
      {"bytes", Bytes{1, 2}, {}, {}, {}, {}},
      {"object", ObjectRef(), {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CoerceToBool(c.value), c.asBool);
    const auto asDouble = CoerceToDouble(c.value);
    // Checking presence first stops a case before it dereferences a value that is missing.
    ASSERT_EQ(asDouble.has_value(), c.asDouble.has_value());
    // NaN never equals itself, so a plain equality check would fail even for a correct result.
    if (asDouble && std::isnan(*c.asDouble)) {
      EXPECT_TRUE(std::isnan(*asDouble));
    } else if (asDouble) {
      EXPECT_EQ(*asDouble, *c.asDouble);
    }
    EXPECT_EQ(CoerceToInt32(c.value), c.asInt32);
    EXPECT_EQ(CoerceToString(c.value), c.asString);
  }
}

TEST(VariantConversion, NamesMatchIgnoringAsciiCaseOnly) {
  const struct {
    std::string_view left, right;
    bool match;
  } cases[] = {
      {"Eval", "eval", true},   {"VBScript.RegExp", "vbscript.regexp", true},
      {"Eval", "Evals", false}, {"", "", true},
      {"Item", "Iten", false},  {"\xC4", "\xE4", false}, // only ASCII letters fold
  };
  for (const auto& c : cases) EXPECT_EQ(NamesMatch(c.left, c.right), c.match) << c.left;
}

} // namespace
