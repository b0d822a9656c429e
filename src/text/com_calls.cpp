/*
 * Wraps automation calls on an ObjectRef so that a failure becomes false or an empty value. Text
 * crosses to and from UTF-16 through the ANSI code page. ComInvoke is the one path that the
 * header's typed getters and calls go through. The VariantTo helpers then pick the wanted kind out
 * of its result.
 */
#include "text/com_calls.h"

#include "platform/com/variant_conversion.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/wide_strings.h"
#include "platform/objects/object_registry.h"

#include <utility>

namespace {

// Text up to its first zero byte, as UTF-16 without a terminator.
std::u16string ToWide(const Text& text) {
  return MultiByteToUtf16String(TextContent(text), CP_ACP);
}

// UTF-16 up to its first zero unit, as Text.
Text FromWide(const std::u16string& wide) {
  // Building the view from c_str() stops it at the first zero unit, so anything after an embedded
  // zero is dropped.
  return Utf16ToMultiByteString(std::u16string_view(wide.c_str()), CP_ACP);
}

} // namespace

ComArgument::ComArgument(const Text& text) : value_(ToWide(text)) {}

bool ComCreateObject(ObjectRef& holder, const Text& progId) {
  return SUCCEEDED(CreateObjectByProgId(progId.c_str(), holder));
}

bool ComSetProperty(const ObjectRef& object, const Text& name, const ComArgument& value) {
  if (object == nullptr) return false;
  // A property put still needs a result slot; what it receives is discarded.
  Variant ignored;
  return SUCCEEDED(
      object->Invoke(name.c_str(), DispatchKind::PropertyPut, {&value.value(), 1}, ignored));
}

Variant ComInvoke(const ObjectRef& object, const Text& name, DispatchKind kind,
                  std::span<const Variant> arguments) {
  Variant result;
  // On a failed or empty call a fresh empty variant is returned, not whatever result holds.
  if (object == nullptr || FAILED(object->Invoke(name.c_str(), kind, arguments, result))) return {};
  return result;
}

void ComRelease(ObjectRef& holder) { holder.reset(); }

bool ComIsEmpty(const ObjectRef& holder) { return holder == nullptr; }

void ComCopyReference(const ObjectRef& source, ObjectRef& holder) { holder = source; }

void AssignVariant(Variant& variant, const ComArgument& value) { variant = value.value(); }

Text VariantToText(const Variant& variant) {
  const auto text = CoerceToString(variant);
  return text ? FromWide(*text) : Text();
}

Bytes VariantToBytes(const Variant& variant) {
  const auto* bytes = std::get_if<Bytes>(&variant);
  return bytes != nullptr ? *bytes : Bytes();
}

Bytes VariantToBytes(Variant&& variant) {
  auto* bytes = std::get_if<Bytes>(&variant);
  // Only the byte array is moved out. The variant keeps its alternative, which holds a moved-from
  // array.
  return bytes != nullptr ? std::move(*bytes) : Bytes();
}

void ClearVariant(Variant& variant) { variant = std::monostate{}; }

Variant CopyVariant(const Variant& variant) { return variant; }

// A value with no boolean conversion gives false, just as VariantToNumber gives 0 for a value with
// no numeric one.
bool VariantToBool(const Variant& variant) { return CoerceToBool(variant).value_or(false); }

double VariantToNumber(const Variant& variant) { return CoerceToDouble(variant).value_or(0.0); }

ObjectRef VariantToObject(const Variant& variant) {
  const auto* object = std::get_if<ObjectRef>(&variant);
  return object != nullptr ? *object : nullptr;
}
