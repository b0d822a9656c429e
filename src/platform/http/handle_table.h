#pragma once
// The handles of a Windows-shaped facade: opaque values that stand for objects of the layer.
// Looking a handle up checks it, so that a stale or made-up handle fails the call with
// ERROR_INVALID_HANDLE instead of touching freed memory. Objects are shared: a request keeps its
// connection and session alive even when the caller closes those first, as the Windows handles
// allow.

#include "platform/kernel/last_error.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace http {

struct HandleObject {
  virtual ~HandleObject() = default;
};

class HandleTable {
public:
  void* Add(std::shared_ptr<HandleObject> object) {
    std::lock_guard lock(mutex_);
    const auto key = ++lastKey_;
    objects_.emplace(key, std::move(object));
    return reinterpret_cast<void*>(key);
  }

  // The object behind the handle when it is one of the kind asked for; else null and
  // ERROR_INVALID_HANDLE.
  template <typename Object = HandleObject> std::shared_ptr<Object> Find(void* handle) const {
    std::shared_ptr<HandleObject> object;
    {
      std::lock_guard lock(mutex_);
      const auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
      if (found != objects_.end()) object = found->second;
    }
    auto typed = std::dynamic_pointer_cast<Object>(std::move(object));
    if (!typed) SetLastError(ERROR_INVALID_HANDLE);
    return typed;
  }

  bool Remove(void* handle) {
    std::lock_guard lock(mutex_);
    if (objects_.erase(reinterpret_cast<std::uintptr_t>(handle)) == 1) return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }

private:
  mutable std::mutex mutex_;
  std::uintptr_t lastKey_ = 0;
  std::map<std::uintptr_t, std::shared_ptr<HandleObject>> objects_;
};

// Sets the last error and gives the failure value of a facade call: FALSE or a null handle.
inline int FailCall(DWORD error) {
  SetLastError(error);
  return 0;
}
inline void* FailHandle(DWORD error) {
  SetLastError(error);
  return nullptr;
}

} // namespace http
