#pragma once
// The program-wide state that the main window's handlers and the workers share. Every field sits
// behind one lock; readers get copies, so a worker replacing a field never pulls a text from
// under a reader.

#include "platform/gui/threads.h"
#include "platform/kernel/text_types.h"

#include <array>
#include <mutex>

enum class AppText {
  PageUrl,
  VideoTitle,
  UploaderName,
  RequestUrl,
  QualityCode,
  SessionCookie,
  QualityLabel,
  DownloadFolder,
};

class AppState {
public:
  Text Get(AppText field) const;
  void Set(AppText field, Text value);
  // Adds the text behind what the field holds, in one step.
  void Append(AppText field, const Text& tail);
  // Sets the field only while it still holds `expected`, so that a value worked out from an older
  // one never overwrites a newer one; false when it held something else.
  bool Replace(AppText field, const Text& expected, Text value);

  // The QR-login worker started last; 0 before the first.
  ThreadHandle LoginThread() const;
  void SetLoginThread(ThreadHandle handle);

  // Empties every text field, in the order of the enumeration.
  void ClearTexts();

private:
  mutable std::mutex mutex_;
  std::array<Text, 8> texts_;
  ThreadHandle loginThread_ = 0;
};

// The one instance. It is never destroyed, because workers that are not waited for may still
// read it while the program ends.
AppState& Globals();
