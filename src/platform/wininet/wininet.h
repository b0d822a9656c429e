#pragma once
// The WinINet functions the program calls, with the Windows names and values, over libcurl (see
// platform/http/http_exchange.h). Handles are checked: a stale one fails with
// ERROR_INVALID_HANDLE. All calls are synchronous.
//
// HttpSendRequestA sends the request and waits for the response headers; the body (up to 64 MiB)
// is received as InternetReadFile asks for it. A response that was cut off reads up to where it
// broke, then the read fails.
// Certificate checks cannot be relaxed: the security-flags option is refused.

#include "platform/kernel/windows_types.h"

#include <cstdint>

using HINTERNET = void*;
using INTERNET_PORT = WORD;
using DWORD_PTR = std::uintptr_t;
using LPDWORD = DWORD*;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0; // the proxy of the environment
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_NEED_FILE = 0x00000010;
constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;

constexpr DWORD INTERNET_OPTION_SECURITY_FLAGS = 31;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;

constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr DWORD ERROR_INTERNET_OPTION_NOT_SETTABLE = 12011;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;

// accessType PROXY takes a proxy list ("host:port", "http=host:port"); the bypass list is not
// used. No flags are supported.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass,
                        DWORD flags);
// Only INTERNET_SERVICE_HTTP; user name and password must be null. Port 0 means the scheme's.
HINTERNET InternetConnectA(HINTERNET session, LPCSTR serverName, INTERNET_PORT serverPort,
                           LPCSTR userName, LPCSTR password, DWORD service, DWORD flags,
                           DWORD_PTR context);
// version "HTTP/1.0" or "HTTP/1.1" (null); referrer and accept types must be null.
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version,
                           LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// No option can be set; the security flags are refused with ERROR_INTERNET_OPTION_NOT_SETTABLE.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
// headersLength 0xFFFFFFFF: the headers run to their terminating zero. Fails when no response
// header arrived.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength);
// Fills the buffer unless the body ends first; a count of 0 means the end of the body.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);
// Only HTTP_QUERY_RAW_HEADERS_CRLF: the status line and header lines, each ending in CR LF, and
// an empty line, then a zero. bufferLength in bytes; too small: ERROR_INSUFFICIENT_BUFFER and the
// size needed with the zero. On success bufferLength is the size without the zero.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength,
                    LPDWORD index);
BOOL InternetCloseHandle(HINTERNET handle);
