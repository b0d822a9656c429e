#pragma once
// The handles of a Windows-shaped facade: opaque values that stand for objects of the layer.
// Looking a handle up checks it, so that a stale or made-up handle fails the call instead of
// touching freed memory. Objects are shared: a request keeps its connection and session alive even
// when the caller closes those first, as the Windows handles allow.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace http {

template <typename Object> class HandleTable {
public:
  void* Add(std::shared_ptr<Object> object) {
    std::lock_guard lock(mutex_);
    const auto key = ++lastKey_;
    objects_.emplace(key, std::move(object));
    return reinterpret_cast<void*>(key);
  }

  std::shared_ptr<Object> Find(void* handle) const {
    std::lock_guard lock(mutex_);
    const auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == objects_.end() ? nullptr : found->second;
  }

  bool Remove(void* handle) {
    std::lock_guard lock(mutex_);
    return objects_.erase(reinterpret_cast<std::uintptr_t>(handle)) == 1;
  }

private:
  mutable std::mutex mutex_;
  std::uintptr_t lastKey_ = 0;
  std::map<std::uintptr_t, std::shared_ptr<Object>> objects_;
};

} // namespace http
