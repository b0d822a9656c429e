/*
 * Keeps a per-thread COM initialisation count and model, without any COM runtime.
 */
#include "platform/com/apartment.h"

namespace {
thread_local int initializationCount = 0;
thread_local DWORD threadModel = COINIT_APARTMENTTHREADED;
} // namespace

HRESULT CoInitializeEx(LPVOID, DWORD model) {
  // Bits other than the apartment flag are dropped, so any model reduces to one of the two.
  model &= COINIT_APARTMENTTHREADED;
  if (initializationCount > 0 && model != threadModel) return RPC_E_CHANGED_MODE;
  threadModel = model;
  return initializationCount++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  if (initializationCount > 0) --initializationCount;
}

int ComInitializationCount() { return initializationCount; }
