#pragma once
// Objects called by member name with positional arguments, as through IDispatch.

#include "platform/com/apartment.h"
#include "platform/com/variant.h"

#include <span>
#include <string_view>

constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);

inline bool SUCCEEDED(HRESULT result) { return result >= 0; }
inline bool FAILED(HRESULT result) { return result < 0; }

// Member names and ProgIDs are compared without regard to ASCII case.
bool NamesMatch(std::string_view left, std::string_view right);

enum class DispatchKind { Method, PropertyGet, PropertyPut };

class DispatchObject {
public:
  virtual ~DispatchObject() = default;

  // Calls the member `name` (matched with NamesMatch). For PropertyPut the last argument is the
  // value assigned. `result` is left empty when the member gives nothing. Callers by name do not
  // always tell a method from a property read, so objects answer Method and PropertyGet alike.
  virtual HRESULT Invoke(std::string_view name, DispatchKind kind,
                         std::span<const Variant> arguments, Variant& result) = 0;
};
