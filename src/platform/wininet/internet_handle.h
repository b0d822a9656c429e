#pragma once
// A WinINet handle that is closed when its holder goes.

#include "platform/wininet/wininet.h"

#include <memory>

struct InternetHandleCloser {
  void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;
