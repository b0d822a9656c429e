// libcurl, loaded on its first use instead of with the program, so that the program starts
// without it and the thirty-odd libraries behind it (TLS, Kerberos, LDAP, SSH, ...). The first
// request of a run comes from a worker, which then pays for the loading. The functions below stand
// in for libcurl's own: each finds its namesake in the library on its first call and hands its
// arguments on unchanged. The library is never unloaded, so handles, shared caches and the
// library's global state live as long as they would with the library linked.

#include "platform/kernel/fatal_error.h"
#include "platform/kernel/gbk_literal.h"

// The definitions below would be taken for uses of libcurl's type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

void* Library() {
  static void* const library = [] {
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) EndProgramWithError("无法找到指定DLL库文件“"_gbk + kLibrary + "”"_gbk);
    return handle;
  }();
  return library;
}

template <typename Function> Function* Bind(const char* name) {
  void* address = dlsym(Library(), name);
  if (address == nullptr)
    EndProgramWithError("无法找到指定DLL库文件“"_gbk + kLibrary + "”中的输出命令“"_gbk + name +
                        "”"_gbk);
  return reinterpret_cast<Function*>(address);
}

// libcurl reads an option's one argument as the type that the option's number says.
CURLcode PassOption(CURLcode (*set)(CURL*, CURLoption, ...), CURL* handle, CURLoption option,
                    va_list arguments) {
  if (option < CURLOPTTYPE_OBJECTPOINT) return set(handle, option, va_arg(arguments, long));
  if (option < CURLOPTTYPE_FUNCTIONPOINT) return set(handle, option, va_arg(arguments, void*));
  if (option < CURLOPTTYPE_OFF_T) return set(handle, option, va_arg(arguments, void (*)()));
  if (option < CURLOPTTYPE_BLOB) return set(handle, option, va_arg(arguments, curl_off_t));
  return set(handle, option, va_arg(arguments, void*));
}

} // namespace

#define ORVANE_CURL_FUNCTION(name) static decltype(name)* const real = Bind<decltype(name)>(#name)

extern "C" {

CURLcode curl_global_init(long flags) {
  ORVANE_CURL_FUNCTION(curl_global_init);
  return real(flags);
}

CURL* curl_easy_init() {
  ORVANE_CURL_FUNCTION(curl_easy_init);
  return real();
}

void curl_easy_cleanup(CURL* curl) {
  ORVANE_CURL_FUNCTION(curl_easy_cleanup);
  real(curl);
}

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  ORVANE_CURL_FUNCTION(curl_easy_setopt);
  va_list arguments;
  va_start(arguments, option);
  const CURLcode result = PassOption(real, curl, option, arguments);
  va_end(arguments);
  return result;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  ORVANE_CURL_FUNCTION(curl_easy_getinfo);
  va_list arguments;
  va_start(arguments, info);
  void* const target = va_arg(arguments, void*);
  va_end(arguments);
  return real(curl, info, target);
}

CURLcode curl_easy_pause(CURL* curl, int bitmask) {
  ORVANE_CURL_FUNCTION(curl_easy_pause);
  return real(curl, bitmask);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  ORVANE_CURL_FUNCTION(curl_slist_append);
  return real(list, text);
}

void curl_slist_free_all(curl_slist* list) {
  ORVANE_CURL_FUNCTION(curl_slist_free_all);
  real(list);
}

CURLM* curl_multi_init() {
  ORVANE_CURL_FUNCTION(curl_multi_init);
  return real();
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  ORVANE_CURL_FUNCTION(curl_multi_cleanup);
  return real(multi);
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  ORVANE_CURL_FUNCTION(curl_multi_add_handle);
  return real(multi, curl);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  ORVANE_CURL_FUNCTION(curl_multi_remove_handle);
  return real(multi, curl);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  ORVANE_CURL_FUNCTION(curl_multi_perform);
  return real(multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs,
                          int* ready) {
  ORVANE_CURL_FUNCTION(curl_multi_poll);
  return real(multi, extra, count, timeoutMs, ready);
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  ORVANE_CURL_FUNCTION(curl_multi_wakeup);
  return real(multi);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  ORVANE_CURL_FUNCTION(curl_multi_info_read);
  return real(multi, queued);
}

CURLSH* curl_share_init() {
  ORVANE_CURL_FUNCTION(curl_share_init);
  return real();
}

// The sharing options take an int, the lock functions a function, the user data a pointer.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  ORVANE_CURL_FUNCTION(curl_share_setopt);
  va_list arguments;
  va_start(arguments, option);
  CURLSHcode result;
  switch (option) {
  case CURLSHOPT_SHARE:
  case CURLSHOPT_UNSHARE:
    result = real(share, option, va_arg(arguments, int));
    break;
  case CURLSHOPT_LOCKFUNC:
  case CURLSHOPT_UNLOCKFUNC:
    result = real(share, option, va_arg(arguments, void (*)()));
    break;
  default:
    result = real(share, option, va_arg(arguments, void*));
    break;
  }
  va_end(arguments);
  return result;
}

} // extern "C"
