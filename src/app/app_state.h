#pragma once
// The program-wide state that the main window's handlers and the workers share. Every field sits
// behind one lock; readers get copies, so a worker replacing a field never pulls a text from
// under a reader.

#include "engine/download_engine.h"
#include "platform/gui/threads.h"
#include "platform/kernel/text_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// Workers of which only the run begun last shows its results.
enum class RunKind { Lookup, AccountQuery };
inline constexpr std::size_t kRunKinds = 2;

// One run's place in the order of its kind.
struct RunTurn {
  RunKind kind;
  std::uint64_t number;
};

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

  // The one download engine object; none before CreateEngineObject and after FreeGlobals.
  std::shared_ptr<DownloadEngine> EngineObject() const;
  void SetEngineObject(std::shared_ptr<DownloadEngine> engine);

  // Runs of one kind: the one that began last is the current one. Beginning one supersedes any of
  // its kind that still runs, which from then on writes nothing. The turns and the fields share
  // the lock, so a field set right after Supersede is never overwritten by an older run.
  RunTurn Supersede(RunKind kind);
  bool IsCurrent(RunTurn turn) const;
  // Sets the field only while the run is the current one of its kind; false when it is not.
  bool SetForRun(RunTurn turn, AppText field, Text value);
  // Sets the field only while the run is the current one and the field still holds `expected`.
  bool ReplaceForRun(RunTurn turn, AppText field, const Text& expected, Text value);

private:
  bool IsCurrentLocked(RunTurn turn) const;

  mutable std::mutex mutex_;
  std::array<Text, 8> texts_;
  std::shared_ptr<DownloadEngine> engineObject_;
  ThreadHandle loginThread_ = 0;
  std::array<std::uint64_t, kRunKinds> turns_{};
};

// The one instance. It is never destroyed, because workers that are not waited for may still
// read it while the program ends.
AppState& Globals();
