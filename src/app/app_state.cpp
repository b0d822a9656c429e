#include "app/app_state.h"

#include <utility>

Text AppState::Get(AppText field) const {
  std::lock_guard lock(mutex_);
  return texts_[static_cast<size_t>(field)];
}

void AppState::Set(AppText field, Text value) {
  std::lock_guard lock(mutex_);
  texts_[static_cast<size_t>(field)] = std::move(value);
}

void AppState::ClearTexts() {
  std::lock_guard lock(mutex_);
  for (Text& text : texts_) Text().swap(text);
}

std::shared_ptr<DownloadEngine> AppState::EngineObject() const {
  std::lock_guard lock(mutex_);
  return engineObject_;
}

void AppState::SetEngineObject(std::shared_ptr<DownloadEngine> engine) {
  std::lock_guard lock(mutex_);
  engineObject_ = std::move(engine);
}

AppState& Globals() {
  static auto* state = new AppState;
  return *state;
}
