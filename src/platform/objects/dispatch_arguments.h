#pragma once
// Reading the positional arguments of a call by member name, as the objects of this folder take
// them: numbers from any numeric variant, strings only from strings.

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace objects {

// An int32, a double (truncated toward zero, within the int32 range) or a bool (-1 and 0, as
// VARIANT_BOOL has it).
std::optional<std::int32_t> IntegerArgument(const Variant& value);
std::optional<bool> BoolArgument(const Variant& value);
std::optional<std::u16string> StringArgument(const Variant& value);

// The one value of a property assignment as an integer; the HRESULT to fail with otherwise.
HRESULT IntegerPutValue(std::span<const Variant> arguments, std::int32_t& value);

// The argument at `index`, or nothing when the caller passed fewer.
inline const Variant* ArgumentAt(std::span<const Variant> arguments, std::size_t index) {
  return index < arguments.size() ? &arguments[index] : nullptr;
}

} // namespace objects
