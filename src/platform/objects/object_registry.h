#pragma once
// Creating the platform's automation objects by ProgID, as CoCreateInstance would.

#include "platform/com/dispatch.h"

#include <string_view>

// The ProgID is matched without regard to ASCII case. S_OK with a new object;
// CO_E_NOTINITIALIZED when the calling thread has not initialised COM, REGDB_E_CLASSNOTREG for an
// unknown ProgID, E_OUTOFMEMORY when the object cannot be made. On failure `object` is emptied.
HRESULT CreateObjectByProgId(std::string_view progId, ObjectRef& object);
