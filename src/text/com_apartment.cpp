#include "text/com_apartment.h"

#include "platform/com/dispatch.h"

#include <vector>

namespace {
// Whether each outstanding ComInitialize of this thread counted, the latest last.
thread_local std::vector<bool> initializationsCounted;
} // namespace

void ComInitialize() { initializationsCounted.push_back(SUCCEEDED(CoInitialize(nullptr))); }

void ComInitializeWithParam(const void*) { ComInitialize(); }

void ComUninitialize() {
  bool counted = true;
  if (!initializationsCounted.empty()) {
    counted = initializationsCounted.back();
    initializationsCounted.pop_back();
  }
  if (counted) CoUninitialize();
}
