/*
 * Carries values across the script heap's boundary. ToScriptArgument turns a Variant into a
 * ScriptArgument before the protected call, and PushScriptArgument puts it on the stack inside the
 * call. A body that may produce an object ends with MakeResultReadable, so the value left on top
 * is already a plain type. After the call, FinishScriptCall reads that value through
 * ReadScriptValue and pops it.
 */
#include "platform/objects/script_values.h"

#include "platform/objects/script_string.h"

#include <cmath>
#include <limits>

std::optional<ScriptArgument> ToScriptArgument(const Variant& value) {
  ScriptArgument argument;
  // An empty Variant keeps the default Undefined kind.
  if (std::holds_alternative<std::monostate>(value)) return argument;
  if (std::holds_alternative<VariantNull>(value)) {
    argument.kind = ScriptArgument::Kind::Null;
  } else if (const bool* flag = std::get_if<bool>(&value)) {
    argument.kind = ScriptArgument::Kind::Boolean;
    // Booleans travel in the number field, and PushScriptArgument turns any non-zero value back
    // into true.
    argument.number = *flag ? 1 : 0;
  } else if (const auto* integer = std::get_if<std::int32_t>(&value)) {
    argument.kind = ScriptArgument::Kind::Number;
    argument.number = *integer;
  } else if (const double* number = std::get_if<double>(&value)) {
    argument.kind = ScriptArgument::Kind::Number;
    argument.number = *number;
  } else if (const auto* text = std::get_if<std::u16string>(&value)) {
    argument.kind = ScriptArgument::Kind::String;
    argument.string = ToScriptString(*text);
  } else {
    return std::nullopt;
  }
  return argument;
}

void PushScriptArgument(duk_context* context, const ScriptArgument& argument) {
  switch (argument.kind) {
  case ScriptArgument::Kind::Undefined:
    duk_push_undefined(context);
    break;
  case ScriptArgument::Kind::Null:
    duk_push_null(context);
    break;
  case ScriptArgument::Kind::Boolean:
    duk_push_boolean(context, argument.number != 0);
    break;
  case ScriptArgument::Kind::Number:
    duk_push_number(context, argument.number);
    break;
  case ScriptArgument::Kind::String:
    duk_push_lstring(context, argument.string.data(), argument.string.size());
    break;
  }
}

void MakeResultReadable(duk_context* context) {
  // This conversion runs inside the protected call because duk_to_string on an object calls its
  // toString and may throw. Outside the call, ReadScriptValue would give an empty Variant for
  // these types.
  if (duk_check_type_mask(context, -1,
                          DUK_TYPE_MASK_OBJECT | DUK_TYPE_MASK_BUFFER | DUK_TYPE_MASK_POINTER |
                              DUK_TYPE_MASK_LIGHTFUNC))
    duk_to_string(context, -1);
}

Variant ReadScriptValue(duk_context* context, duk_idx_t index) {
  switch (duk_get_type(context, index)) {
  case DUK_TYPE_NULL:
    return VariantNull{};
  case DUK_TYPE_BOOLEAN:
    return duk_get_boolean(context, index) != 0;
  case DUK_TYPE_NUMBER: {
    const double number = duk_get_number(context, index);
    // Negative zero stays a double so its sign survives: -0.0 truncates to itself but fails the
    // signbit test. By the same rules 3.0 becomes int32 3, and 2147483648.0 stays a double because
    // it exceeds the int32 range.
    const bool integral = std::trunc(number) == number && !(number == 0 && std::signbit(number));
    if (integral && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max())
      return static_cast<std::int32_t>(number);
    return number;
  }
  case DUK_TYPE_STRING: {
    duk_size_t length = 0;
    // The returned pointer is valid only while the string is on the stack, which is why
    // FinishScriptCall reads before it pops.
    const char* bytes = duk_get_lstring(context, index, &length);
    return FromScriptString({bytes, length});
  }
  default:
    // Undefined, and any type not handled above, comes out as an empty Variant.
    return std::monostate{};
  }
}

HRESULT FinishScriptCall(ScriptHeap& heap, ScriptHeap::Outcome outcome, Variant* result) {
  if (outcome == ScriptHeap::Outcome::Unusable) return E_FAIL;
  const bool returned = outcome == ScriptHeap::Outcome::Returned;
  // A thrown value is popped unread, so result keeps what the caller had there. On both outcomes,
  // the single value the call left is removed.
  if (returned && result != nullptr) *result = ReadScriptValue(heap.context(), -1);
  heap.Pop();
  return returned ? S_OK : DISP_E_EXCEPTION;
}
