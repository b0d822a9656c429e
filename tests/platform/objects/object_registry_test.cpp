/*
 * Checks how CreateObjectByProgId resolves ProgIds and that it requires COM to be initialised on
 * the calling thread itself. Each case is judged by its HRESULT and by whether the holder was
 * filled.
 */
#include "platform/objects/object_registry.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Only the two exact names are known, in any letter case. A version suffix, another ProgId or the
// empty string each give REGDB_E_CLASSNOTREG.
TEST(ObjectRegistry, FindsProgIdsWithoutRegardToCase) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  const struct {
    std::string_view progId;
    HRESULT expected;
  } cases[] = {
      {"MSScriptControl.ScriptControl", S_OK},
      {"msscriptcontrol.scriptcontrol", S_OK},
      {"VBScript.RegExp", S_OK},
      {"VBSCRIPT.REGEXP", S_OK},
      {"VBScript.RegExp.5", REGDB_E_CLASSNOTREG},
      {"Scripting.Dictionary", REGDB_E_CLASSNOTREG},
      {"", REGDB_E_CLASSNOTREG},
  };
  for (const auto& c : cases) {
    ObjectRef object;
    EXPECT_EQ(CreateObjectByProgId(c.progId, object), c.expected) << c.progId;
    EXPECT_EQ(object != nullptr, c.expected == S_OK) << c.progId;
  }
  CoUninitialize();
}

TEST(ObjectRegistry, RefusesAThreadThatHasNotInitialisedCom) {
  ObjectRef held;
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  ASSERT_EQ(CreateObjectByProgId("VBScript.RegExp", held), S_OK);
  CoUninitialize();

  // Starting from a filled holder shows that the failing call sets it to null rather than leaving
  // it as it was.
  ObjectRef object = held;
  EXPECT_EQ(CreateObjectByProgId("VBScript.RegExp", object), CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr) << "a failed creation empties the holder";

  // The count is per thread: another thread's initialisation does not count here.
  std::thread([] {
    ObjectRef other;
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CreateObjectByProgId("MSScriptControl.ScriptControl", other), S_OK);
    CoUninitialize();
  }).join();
  // The other thread's initialise and uninitialise leave this thread uninitialised, so the same
  // call fails again.
  EXPECT_EQ(CreateObjectByProgId("MSScriptControl.ScriptControl", object), CO_E_NOTINITIALIZED);
}

} // namespace
