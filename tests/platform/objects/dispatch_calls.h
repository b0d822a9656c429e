/*
 * Turns one Invoke by member name into a DispatchOutcome that keeps both the HRESULT and the
 * returned value. Call, Get and Put each fix the dispatch kind, and AsObject pulls an object
 * reference out of a value when it holds one.
 */
#pragma once
// Calling the objects under test by member name, with the HRESULT kept for the test to check.

#include "platform/com/dispatch.h"

#include <vector>

struct DispatchOutcome {
  // Starts as a failure code, so an outcome reads S_OK only once Invoke has set it.
  HRESULT result = E_FAIL;
  Variant value;
};

inline DispatchOutcome Dispatch(const ObjectRef& object, std::string_view name, DispatchKind kind,
                                std::vector<Variant> arguments = {}) {
  DispatchOutcome outcome;
  outcome.result = object->Invoke(name, kind, arguments, outcome.value);
  return outcome;
}

inline DispatchOutcome Call(const ObjectRef& object, std::string_view name,
                            std::vector<Variant> arguments = {}) {
  return Dispatch(object, name, DispatchKind::Method, std::move(arguments));
}

inline DispatchOutcome Get(const ObjectRef& object, std::string_view name,
                           std::vector<Variant> arguments = {}) {
  return Dispatch(object, name, DispatchKind::PropertyGet, std::move(arguments));
}

inline HRESULT Put(const ObjectRef& object, std::string_view name, Variant value) {
  return Dispatch(object, name, DispatchKind::PropertyPut, {std::move(value)}).result;
}

inline ObjectRef AsObject(const DispatchOutcome& outcome) {
  const auto* object = std::get_if<ObjectRef>(&outcome.value);
  // Any other alternative, including the value left by a failed call, gives nullptr rather than
  // throwing.
  return object != nullptr ? *object : nullptr;
}
