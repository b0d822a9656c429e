#pragma once
// The WinHTTP functions the program calls, with the Windows names and values, over libcurl (see
// platform/http/http_exchange.h). Handles are checked: a stale one fails with
// ERROR_INVALID_HANDLE. Only the synchronous mode exists.
//
// Texts cross as UTF-16 and go on the wire as UTF-8; response header bytes are read as UTF-8,
// bytes that are not become U+FFFD. WinHttpSendRequest sends the request and waits for the
// response headers; the body (up to 64 MiB) is received as WinHttpQueryDataAvailable and
// WinHttpReadData ask for it. A response that was cut off reads up to where it broke, then
// WinHttpQueryDataAvailable fails. Certificate checks cannot be relaxed: the security-flags option
// is refused.

#include "platform/kernel/windows_types.h"

#include <cstdint>

using HINTERNET = void*;
using INTERNET_PORT = WORD;
using INTERNET_SCHEME = int;
using DWORD_PTR = std::uintptr_t;
using LPDWORD = DWORD*;

constexpr DWORD WINHTTP_ACCESS_TYPE_DEFAULT_PROXY = 0; // the proxy of the environment
constexpr DWORD WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
constexpr DWORD WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;

constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTP = 1;
constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTPS = 2;
constexpr INTERNET_PORT INTERNET_DEFAULT_PORT = 0;

constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;
constexpr DWORD WINHTTP_AUTH_TARGET_SERVER = 0;
constexpr DWORD WINHTTP_AUTH_TARGET_PROXY = 1;
constexpr DWORD WINHTTP_AUTH_SCHEME_BASIC = 1;

constexpr DWORD WINHTTP_OPTION_SECURITY_FLAGS = 31;
constexpr DWORD WINHTTP_OPTION_DISABLE_FEATURE = 63;
constexpr DWORD WINHTTP_DISABLE_COOKIES = 0x00000001;
constexpr DWORD WINHTTP_DISABLE_REDIRECTS = 0x00000002;

constexpr DWORD WINHTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD WINHTTP_QUERY_RAW_HEADERS_CRLF = 22;

constexpr DWORD ERROR_WINHTTP_INVALID_URL = 12005;
constexpr DWORD ERROR_WINHTTP_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_WINHTTP_INVALID_OPTION = 12009;
constexpr DWORD ERROR_WINHTTP_OPTION_NOT_SETTABLE = 12011;
constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_WINHTTP_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_WINHTTP_CONNECTION_ERROR = 12030;

// The parts of a URL, as WinHttpCrackUrl hands them out. dwStructSize is sizeof(URL_COMPONENTS).
struct URL_COMPONENTS {
  DWORD dwStructSize;
  LPWSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPWSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPWSTR lpszUserName;
  DWORD dwUserNameLength;
  LPWSTR lpszPassword;
  DWORD dwPasswordLength;
  LPWSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPWSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
};

BOOL WinHttpCheckPlatform();
// http and https URLs only. A part whose length field is not 0 and whose pointer is null is
// pointed into the URL; copying into the caller's buffers is not supported. No flags.
BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components);
// NAMED_PROXY takes a proxy list ("host:port", "http=host:port"); the bypass list is not used.
HINTERNET WinHttpOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass,
                      DWORD flags);
// On a session or a request. 0 or -1: no limit. The resolve and connect limits bound the
// connection together; the receive limit (else the send limit) bounds the wait for the whole
// response headers and any wait for body data.
BOOL WinHttpSetTimeouts(HINTERNET handle, int resolveTimeout, int connectTimeout, int sendTimeout,
                        int receiveTimeout);
HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT serverPort,
                         DWORD reserved);
// version null or "HTTP/1.0"; referrer and accept types must be null; flags 0 or SECURE.
HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName,
                             LPCWSTR version, LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags);
// Basic only, sent with the first request.
BOOL WinHttpSetCredentials(HINTERNET request, DWORD authTargets, DWORD authScheme, LPCWSTR userName,
                           LPCWSTR password, LPVOID params);
// Only WINHTTP_OPTION_DISABLE_FEATURE with cookies and redirects, on a request.
BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
// headersLength 0xFFFFFFFF: up to the terminating zero. Lines are separated by CR LF; empty text
// or a line without ":" fails with ERROR_INVALID_PARAMETER. Only WINHTTP_ADDREQ_FLAG_ADD.
BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD headersLength,
                              DWORD modifiers);
// No additional headers here (add them first); totalLength must equal optionalLength. Fails when
// no connection could be made.
BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                        DWORD optionalLength, DWORD totalLength, DWORD_PTR context);
// Fails when the response headers did not arrive.
BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID reserved);
BOOL WinHttpQueryDataAvailable(HINTERNET request, LPDWORD bytesAvailable);
BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);
// Only WINHTTP_QUERY_RAW_HEADERS_CRLF with no name: the status line and header lines, each ending
// in CR LF, and an empty line, then a zero unit. bufferLength in bytes; too small (or no buffer):
// ERROR_INSUFFICIENT_BUFFER and the size needed with the zero unit. On success bufferLength is the
// size without it.
BOOL WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, LPCWSTR name, LPVOID buffer,
                         LPDWORD bufferLength, LPDWORD index);
BOOL WinHttpCloseHandle(HINTERNET handle);
