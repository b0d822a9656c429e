#pragma once
// Coercion of a Variant to the scalar an object member or a caller wants, with the rules of the
// COM type conversion: empty is false, 0 or the empty string; true is -1 as a number and "True"
// as a string; a string converts to a number or a boolean only when it spells one; null, byte
// arrays and object references convert to nothing. A conversion that is refused gives nullopt.

#include "platform/com/variant.h"

#include <optional>
#include <string>

std::optional<bool> CoerceToBool(const Variant& value);
std::optional<double> CoerceToDouble(const Variant& value);
// Doubles round half to even, as the COM conversion does; values outside int32 are refused.
std::optional<std::int32_t> CoerceToInt32(const Variant& value);
std::optional<std::u16string> CoerceToString(const Variant& value);
