#pragma once
// Moving values between Variants and a script heap's stack.
//
// Values go in as ScriptArguments, made before the protected call so that pushing them allocates
// nothing on our side. Values come out as Variants: undefined is empty, an integral number that
// fits is an int32 and any other number a double, as the script control gives them. An object
// result comes back as its string value (what a caller that converts the object would get from
// the script control too), so a body that produces one ends with MakeResultReadable.

#include "platform/com/dispatch.h"
#include "platform/objects/script_heap.h"

#include <duktape.h>

#include <optional>
#include <string>

struct ScriptArgument {
  enum class Kind { Undefined, Null, Boolean, Number, String } kind = Kind::Undefined;
  double number = 0;  // Boolean: 0 or 1
  std::string string; // String: as ToScriptString writes it
};

// Byte arrays and object references have no script form: nullopt.
std::optional<ScriptArgument> ToScriptArgument(const Variant& value);

// Inside a protected call.
void PushScriptArgument(duk_context* context, const ScriptArgument& argument);
void MakeResultReadable(duk_context* context);

// Outside: reads only, never throws.
Variant ReadScriptValue(duk_context* context, duk_idx_t index);

// Ends a protected call of `heap` whose outcome is given: reads its value into `result` (when one
// is asked for) and pops it. S_OK, DISP_E_EXCEPTION when the script threw, E_FAIL when the heap is
// unusable.
HRESULT FinishScriptCall(ScriptHeap& heap, ScriptHeap::Outcome outcome, Variant* result);
