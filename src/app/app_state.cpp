/*
 * Implements the shared program state: every accessor holds the one mutex for its whole body, so a
 * read, a compare-and-set, or a check of a run's turn together with the write that depends on it
 * each happen as one step. Getters return copies taken under the lock.
 */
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

// The comparison and the write happen under one lock, so no other writer can change the field
// between them.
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

// Turns start at 0, so the first run of a kind gets number 1; once a second run gets 2, the first
// run's turn no longer matches and it stops being current.
RunTurn AppState::Supersede(RunKind kind) {
  std::lock_guard lock(mutex_);
  return {kind, ++turns_[static_cast<size_t>(kind)]};
}

bool AppState::IsCurrent(RunTurn turn) const {
  std::lock_guard lock(mutex_);
  return IsCurrentLocked(turn);
}

bool AppState::SetForRun(RunTurn turn, AppText field, Text value) {
  std::lock_guard lock(mutex_);
  if (!IsCurrentLocked(turn)) return false;
  texts_[static_cast<size_t>(field)] = std::move(value);
  return true;
}

bool AppState::ReplaceForRun(RunTurn turn, AppText field, const Text& expected, Text value) {
  std::lock_guard lock(mutex_);
  Text& held = texts_[static_cast<size_t>(field)];
  if (!IsCurrentLocked(turn) || held != expected) return false;
  held = std::move(value);
  return true;
}

// The caller must already hold mutex_, because std::mutex is not recursive and locking it again
// here would deadlock.
bool AppState::IsCurrentLocked(RunTurn turn) const {
  return turn.number == turns_[static_cast<size_t>(turn.kind)];
}

AppState& Globals() {
  static auto* state = new AppState;
  return *state;
}
