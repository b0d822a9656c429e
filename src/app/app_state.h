#pragma once
// The program-wide state that the main window's handlers and the workers share. Every field sits
// behind one lock; readers get copies, so a worker replacing a field never pulls a text from
// under a reader.

#include "engine/download_engine.h"
#include "platform/kernel/text_types.h"

#include <array>
#include <memory>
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

  // Empties every text field, in the order of the enumeration.
  void ClearTexts();

  // The one download engine object; none before CreateEngineObject and after FreeGlobals.
  std::shared_ptr<DownloadEngine> EngineObject() const;
  void SetEngineObject(std::shared_ptr<DownloadEngine> engine);

private:
  mutable std::mutex mutex_;
  std::array<Text, 8> texts_;
  std::shared_ptr<DownloadEngine> engineObject_;
};

// The one instance. It is never destroyed, because workers that are not waited for may still
// read it while the program ends.
AppState& Globals();
