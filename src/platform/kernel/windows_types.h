#pragma once
// The handful of Windows scalar types that the platform facades are declared with. WCHAR is a
// UTF-16 unit here, not the 32-bit wchar_t of Linux.

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using HRESULT = std::int32_t;
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBOOL = BOOL*;
using LPVOID = void*;
using HANDLE = void*;

// Macros, as on Windows, so that C headers which also define them (libjpeg does) stay compatible.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
