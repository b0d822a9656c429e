/*
 * Exposes a heap's global variables as dispatch properties. A put converts its one argument and
 * stores it as the global of that name, and a get reads that global back. The heap is shared with
 * the control that made the object.
 */
#include "platform/objects/script_code_object.h"

#include "platform/objects/script_values.h"

namespace {

HRESULT Assign(ScriptHeap& heap, std::string_view name, const Variant& value) {
  const auto argument = ToScriptArgument(value);
  if (!argument) return DISP_E_TYPEMISMATCH;
  auto body = [&](duk_context* context) {
    PushScriptArgument(context, *argument);
    duk_put_global_lstring(context, name.data(), name.size());
    // Leaves undefined as the body's value, which FinishScriptCall discards because it is given no
    // result to fill.
    duk_push_undefined(context);
  };
  return FinishScriptCall(heap, heap.Call(body), nullptr);
}

HRESULT Read(ScriptHeap& heap, std::string_view name, Variant& result) {
  bool found = false;
  auto body = [&](duk_context* context) {
    found = duk_get_global_lstring(context, name.data(), name.size()) != 0;
    MakeResultReadable(context);
  };
  Variant value;
  const HRESULT outcome = FinishScriptCall(heap, heap.Call(body), &value);
  if (FAILED(outcome)) return outcome;
  // A missing global is reported only after the call itself succeeded, so a thrown error takes
  // precedence.
  if (!found) return DISP_E_MEMBERNOTFOUND;
  result = std::move(value);
  return S_OK;
}

} // namespace

HRESULT ScriptCodeObject::Invoke(std::string_view name, DispatchKind kind,
                                 std::span<const Variant> arguments, Variant& result) {
  result = std::monostate{};
  if (kind == DispatchKind::PropertyPut) {
    if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
    return Assign(*heap_, name, arguments.front());
  }
  if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
  return Read(*heap_, name, result);
}
