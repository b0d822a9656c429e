/*
 * Maps ProgIDs to factory functions through a fixed table, scanned in order until the first name
 * that matches.
 */
#include "platform/objects/object_registry.h"

#include "platform/objects/adodb_stream_object.h"
#include "platform/objects/regexp_object.h"
#include "platform/objects/script_control.h"
#include "platform/objects/winhttp_request_object.h"

namespace {

struct RegisteredClass {
  std::string_view progId;
  ObjectRef (*create)();
};

// One line per class.
constexpr RegisteredClass kClasses[] = {
    {"MSScriptControl.ScriptControl", CreateScriptControl},
    {"VBScript.RegExp", CreateRegExp},
    {"WinHttp.WinHttpRequest.5.1", CreateWinHttpRequestObject},
    {"Adodb.Stream", CreateAdodbStreamObject},
};

} // namespace

HRESULT CreateObjectByProgId(std::string_view progId, ObjectRef& object) {
  object.reset();
  // The COM check comes before the lookup, so an unknown ProgID on an uninitialised thread reports
  // CO_E_NOTINITIALIZED.
  if (ComInitializationCount() == 0) return CO_E_NOTINITIALIZED;
  for (const RegisteredClass& registered : kClasses) {
    if (!NamesMatch(registered.progId, progId)) continue;
    object = registered.create();
    // An empty reference from a factory, as CreateScriptControl gives when its heap is unusable,
    // is reported as E_OUTOFMEMORY.
    return object ? S_OK : E_OUTOFMEMORY;
  }
  return REGDB_E_CLASSNOTREG;
}
