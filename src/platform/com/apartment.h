#pragma once
// COM initialisation as a per-thread count. Nothing here talks to a COM runtime: the objects of
// this platform only need to know whether, and in which model, the calling thread initialised.

#include "platform/kernel/windows_types.h"

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// S_OK for the first initialisation of the thread, S_FALSE for each further one in the same
// model, RPC_E_CHANGED_MODE (not counted) for one in the other model.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
// Undoes one counted initialisation; a call without one does nothing.
void CoUninitialize();

// How many initialisations of the calling thread are outstanding.
int ComInitializationCount();
