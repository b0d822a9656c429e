#pragma once
// Code-page conversion between multibyte text and UTF-16, with the contract of the Windows
// functions of the same names for the code pages the program uses: 936 (GBK, glibc's CP936
// mapping), 0 (the ANSI code page, which is 936 here) and 65001 (UTF-8).
//
// A source length of -1 reads up to and including the terminating zero, which then counts in the
// result. A destination size of 0 asks for the size needed. A destination that is too small is
// filled with the first units of the result up to its size, never past it, and that partial text
// may end inside a character; the result is 0 and the last error ERROR_INSUFFICIENT_BUFFER.
// Invalid input bytes become U+FFFD; characters that the target code page lacks become "?".

#include "platform/kernel/windows_types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_GBK = 936;
constexpr UINT CP_UTF8 = 65001;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        LPWSTR destination, int destinationSize);

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                        LPSTR destination, int destinationSize, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar);

// Number of UTF-16 units before the first zero unit; 0 for a null pointer.
int lstrlenW(LPCWSTR text);
