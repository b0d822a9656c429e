#pragma once
// Values of control properties. Each property has one type: a flag, a number (sizes, colours,
// item positions, periods), a GBK text or a byte array (pictures, icons).

#include "platform/kernel/text_types.h"

#include <cstdint>
#include <variant>

using PropertyValue = std::variant<bool, std::int32_t, Text, Bytes>;

// The property numbers that the program uses. Some numbers mean different things on different
// kinds of control, as noted.
namespace property {
inline constexpr int kTop = 1;
inline constexpr int kWidth = 2;
inline constexpr int kHeight = 3;
inline constexpr int kVisible = 5;
inline constexpr int kDisabled = 6;
// Text of an edit box, label or transparent label; caption of a clickable label; the picked item
// of a drop-down list, from 1 (0 when none); the period of a timer in milliseconds.
inline constexpr int kText = 8;
// Caption of a button; picture of a picture box; file name of the common dialog.
inline constexpr int kContent = 10;
inline constexpr int kTransparentLabelColour = 11;
inline constexpr int kLabelColour = 16;
inline constexpr int kWindowIcon = 20;
inline constexpr int kFrameIcon = 32;
inline constexpr int kFirstSelectedRow = 35;
inline constexpr int kMenuItemDisabled = 2;
} // namespace property

// Readers that give the type's empty value when a property holds another type.
template <typename Type> Type ValueOrEmpty(const PropertyValue& value) {
  const Type* held = std::get_if<Type>(&value);
  return held != nullptr ? *held : Type();
}

inline Text AsText(const PropertyValue& value) { return ValueOrEmpty<Text>(value); }
inline Bytes AsBytes(const PropertyValue& value) { return ValueOrEmpty<Bytes>(value); }

inline std::int32_t AsInt(const PropertyValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? 1 : 0;
  return 0;
}

inline bool AsBool(const PropertyValue& value) { return AsInt(value) != 0; }
