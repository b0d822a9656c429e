#pragma once
// The value that crosses a call by member name: empty, null, bool, 32-bit integer, double, UTF-16
// string, byte array or object reference.

#include "platform/kernel/text_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

class DispatchObject;

// References are counted: each copy of an ObjectRef is one more reference to the object.
using ObjectRef = std::shared_ptr<DispatchObject>;

struct VariantNull {
  bool operator==(const VariantNull&) const = default;
};

using Variant = std::variant<std::monostate, VariantNull, bool, std::int32_t, double,
                             std::u16string, Bytes, ObjectRef>;

inline bool IsEmpty(const Variant& value) { return std::holds_alternative<std::monostate>(value); }
