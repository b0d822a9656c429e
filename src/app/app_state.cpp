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

void AppState::Append(AppText field, const Text& tail) {
  std::lock_guard lock(mutex_);
  texts_[static_cast<size_t>(field)] += tail;
}

bool AppState::Replace(AppText field, const Text& expected, Text value) {
  std::lock_guard lock(mutex_);
  Text& held = texts_[static_cast<size_t>(field)];
  if (held != expected) return false;
  held = std::move(value);
  return true;
}

ThreadHandle AppState::LoginThread() const {
  std::lock_guard lock(mutex_);
  return loginThread_;
}

void AppState::SetLoginThread(ThreadHandle handle) {
  std::lock_guard lock(mutex_);
  loginThread_ = handle;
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

std::uint64_t AppState::SupersedeLookups() {
  std::lock_guard lock(mutex_);
  return ++lookupTurn_;
}

bool AppState::IsCurrentLookup(std::uint64_t turn) const {
  std::lock_guard lock(mutex_);
  return turn == lookupTurn_;
}

bool AppState::SetForLookup(std::uint64_t turn, AppText field, Text value) {
  std::lock_guard lock(mutex_);
  if (turn != lookupTurn_) return false;
  texts_[static_cast<size_t>(field)] = std::move(value);
  return true;
}

bool AppState::ReplaceForLookup(std::uint64_t turn, AppText field, const Text& expected,
                                Text value) {
  std::lock_guard lock(mutex_);
  Text& held = texts_[static_cast<size_t>(field)];
  if (turn != lookupTurn_ || held != expected) return false;
  held = std::move(value);
  return true;
}

AppState& Globals() {
  static auto* state = new AppState;
  return *state;
}
