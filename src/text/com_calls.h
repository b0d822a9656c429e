#pragma once
// Automation objects created by ProgID and called by member name, and the variants they trade.
//
// Text arguments and results cross as UTF-16 through the ANSI code page (GBK). A failing call
// never stops the caller: it gives an empty reference, an empty variant, the empty text, false or
// 0, and nothing is reported. A call through an empty holder is such a failure.

#include "platform/com/dispatch.h"
#include "platform/kernel/text_types.h"

#include <array>
#include <cstdint>

// One value handed to a member. Text becomes a UTF-16 string and Bytes a byte array.
class ComArgument {
public:
  ComArgument(const Text& text);
  ComArgument(const char* text) : ComArgument(Text(text)) {}
  ComArgument(bool value) : value_(value) {}
  ComArgument(std::int32_t value) : value_(value) {}
  ComArgument(double value) : value_(value) {}
  ComArgument(const Bytes& bytes) : value_(bytes) {}
  ComArgument(ObjectRef object) : value_(std::move(object)) {}
  ComArgument(Variant value) : value_(std::move(value)) {}

  const Variant& value() const { return value_; }

private:
  Variant value_;
};

// Creates the object and puts it in the holder in place of what it held; false (and an empty
// holder) when it cannot be created, among other reasons on a thread without COM.
bool ComCreateObject(ObjectRef& holder, const Text& progId);
bool ComSetProperty(const ObjectRef& object, const Text& name, const ComArgument& value);

void ComRelease(ObjectRef& holder);
bool ComIsEmpty(const ObjectRef& holder);
// Puts a further reference to the source's object in the holder.
void ComCopyReference(const ObjectRef& source, ObjectRef& holder);

void AssignVariant(Variant& variant, const ComArgument& value);
// The value as text by the COM conversion; empty when it has none (null, byte arrays, objects).
Text VariantToText(const Variant& variant);
// A byte array's bytes; anything else gives empty Bytes.
Bytes VariantToBytes(const Variant& variant);
// The same, moving the bytes out of a variant that is cleared next.
Bytes VariantToBytes(Variant&& variant);
void ClearVariant(Variant& variant);
Variant CopyVariant(const Variant& variant);

// The result of a member call in the form each typed call gives it.
Variant ComInvoke(const ObjectRef& object, const Text& name, DispatchKind kind,
                  std::span<const Variant> arguments);
bool VariantToBool(const Variant& variant);
double VariantToNumber(const Variant& variant);
ObjectRef VariantToObject(const Variant& variant);

template <typename... Arguments>
Variant ComGetProperty(const ObjectRef& object, const Text& name, const Arguments&... arguments) {
  const std::array<Variant, sizeof...(Arguments)> values{ComArgument(arguments).value()...};
  return ComInvoke(object, name, DispatchKind::PropertyGet, values);
}
template <typename... Arguments>
Text ComGetTextProperty(const ObjectRef& object, const Text& name, const Arguments&... arguments) {
  return VariantToText(ComGetProperty(object, name, arguments...));
}
template <typename... Arguments>
double ComGetNumberProperty(const ObjectRef& object, const Text& name,
                            const Arguments&... arguments) {
  return VariantToNumber(ComGetProperty(object, name, arguments...));
}
template <typename... Arguments>
ObjectRef ComGetObjectProperty(const ObjectRef& object, const Text& name,
                               const Arguments&... arguments) {
  return VariantToObject(ComGetProperty(object, name, arguments...));
}

template <typename... Arguments>
Variant ComCallVariantMethod(const ObjectRef& object, const Text& name,
                             const Arguments&... arguments) {
  const std::array<Variant, sizeof...(Arguments)> values{ComArgument(arguments).value()...};
  return ComInvoke(object, name, DispatchKind::Method, values);
}
// The result is dropped.
template <typename... Arguments>
void ComCallMethod(const ObjectRef& object, const Text& name, const Arguments&... arguments) {
  ComCallVariantMethod(object, name, arguments...);
}
template <typename... Arguments>
bool ComCallBoolMethod(const ObjectRef& object, const Text& name, const Arguments&... arguments) {
  return VariantToBool(ComCallVariantMethod(object, name, arguments...));
}
template <typename... Arguments>
Text ComCallTextMethod(const ObjectRef& object, const Text& name, const Arguments&... arguments) {
  return VariantToText(ComCallVariantMethod(object, name, arguments...));
}
template <typename... Arguments>
double ComCallNumberMethod(const ObjectRef& object, const Text& name,
                           const Arguments&... arguments) {
  return VariantToNumber(ComCallVariantMethod(object, name, arguments...));
}
template <typename... Arguments>
ObjectRef ComCallObjectMethod(const ObjectRef& object, const Text& name,
                              const Arguments&... arguments) {
  return VariantToObject(ComCallVariantMethod(object, name, arguments...));
}
