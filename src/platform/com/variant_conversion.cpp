/*
 * Coerces a Variant to a bool, double, int32 or string, giving nullopt where no conversion
 * applies. Strings become numbers only through ParseNumber, which accepts one finite decimal
 * number in ASCII and allows surrounding blanks. The int32 conversion goes through the double one,
 * and doubles become text with fifteen significant digits.
 */
#include "platform/com/variant_conversion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

std::u16string Widen(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// A string spells a number when, without surrounding white space, all of it is one decimal
// number in the C locale's form; the words for infinity and not-a-number are no such number.
std::optional<double> ParseNumber(const std::u16string& text) {
  std::string ascii;
  for (char16_t unit : text) {
    // Any non-ASCII unit refuses the whole string, so full-width digits never parse.
    if (unit >= 0x80) return std::nullopt;
    ascii.push_back(static_cast<char>(unit));
  }
  const auto first = ascii.find_first_not_of(" \t\r\n");
  // An empty or all-blank string is no number, so "" does not coerce to a bool either.
  if (first == std::string::npos) return std::nullopt;
  const auto last = ascii.find_last_not_of(" \t\r\n");
  const char* begin = ascii.data() + first;
  const char* end = ascii.data() + last + 1;
  // from_chars takes no leading plus, so one is skipped; "++1" still fails.
  if (*begin == '+') ++begin;
  double number = 0;
  const auto [stop, error] = std::from_chars(begin, end, number);
  // A trailing remainder fails the stop check, as in "12abc"; isfinite drops the "inf" and "nan"
  // that from_chars accepts.
  if (error != std::errc() || stop != end || !std::isfinite(number)) return std::nullopt;
  return number;
}

bool EqualsIgnoringCase(const std::u16string& text, const char* ascii) {
  std::size_t i = 0;
  // Only the text's units are folded to lower case, so the ASCII word must already be lower case.
  for (; ascii[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char16_t unit = text[i];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    if (unit != static_cast<unsigned char>(ascii[i])) return false;
  }
  // A text longer than the word, such as "trueish", fails here.
  return i == text.size();
}

std::u16string FormatDouble(double number) {
  if (std::isnan(number)) return u"NaN";
  if (std::isinf(number)) return number > 0 ? u"Infinity" : u"-Infinity";
  char buffer[32];
  // Fifteen significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
  std::snprintf(buffer, sizeof buffer, "%.15g", number);
  return Widen(buffer);
}

} // namespace

std::optional<bool> CoerceToBool(const Variant& value) {
  if (std::holds_alternative<std::monostate>(value)) return false;
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number != 0;
  if (const double* number = std::get_if<double>(&value)) return *number != 0;
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    if (EqualsIgnoringCase(*text, "true")) return true;
    if (EqualsIgnoringCase(*text, "false")) return false;
    if (const auto number = ParseNumber(*text)) return *number != 0;
  }
  return std::nullopt;
}

std::optional<double> CoerceToDouble(const Variant& value) {
  if (std::holds_alternative<std::monostate>(value)) return 0.0;
  // True is -1, so CoerceToInt32(true) also gives -1.
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? -1.0 : 0.0;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
  if (const double* number = std::get_if<double>(&value)) return *number;
  if (const auto* text = std::get_if<std::u16string>(&value)) return ParseNumber(*text);
  return std::nullopt;
}

std::optional<std::int32_t> CoerceToInt32(const Variant& value) {
  // An int32 is taken as it is, without passing through a double.
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
  const auto number = CoerceToDouble(value);
  if (!number || std::isnan(*number)) return std::nullopt;
  const double rounded = std::nearbyint(*number); // the default rounding is half to even
  // The range check is on the rounded value: 2147483647.4 gives 2147483647, while 2147483647.5
  // rounds to 2147483648 and is refused.
  if (rounded < std::numeric_limits<std::int32_t>::min() ||
      rounded > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::optional<std::u16string> CoerceToString(const Variant& value) {
  if (std::holds_alternative<std::monostate>(value)) return std::u16string();
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? u"True" : u"False";
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    return Widen(std::to_string(*number));
  }
  if (const double* number = std::get_if<double>(&value)) return FormatDouble(*number);
  if (const auto* text = std::get_if<std::u16string>(&value)) return *text;
  return std::nullopt;
}
