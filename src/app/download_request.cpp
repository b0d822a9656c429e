#include "app/download_request.h"

#include "app/app_state.h"
#include "app/engine_start.h"
#include "app/main_window.h"
#include "app/safe_file_name.h"
#include "app/settings.h"
#include "engine/download_engine.h"
#include "platform/fs/shell_open.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/list_view.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/floor_to_int.h"
#include "platform/kernel/gbk_literal.h"
#include "text/search.h"
#include "text/value_text.h"

namespace {

using namespace main_window;

// The engine's error for a file that cannot be made.
constexpr int kCreateFileError = 1;
constexpr int kPollMilliseconds = 80;
// A task whose queries keep failing has left the engine; about two seconds of silence end it.
constexpr int kMostFailedQueries = 25;
// A download started from inside another's polling (the buttons come back when a lookup ends)
// runs while that one waits. When it fails, its text keeps the status line for about three
// seconds before the other download's progress takes the line back.
constexpr int kPollsAFailureStays = 3000 / kPollMilliseconds;

// Window thread only.
int followedDownloads = 0;
int pollsLeftToTheFailure = 0;

ControlRef Control(const char* name) { return {kWindow, name}; }

void ShowStatus(const Text& text) {
  SetControlProperty(Control(kStatusLine), property::kText, text);
}

void EnableButtons(bool enabled) {
  SetControlProperty(Control(kFetchButton), property::kDisabled, !enabled);
  SetControlProperty(Control(kDownloadButton), property::kDisabled, !enabled);
}

Text FailureText(const Text& errorName) {
  return errorName.empty() ? "下载失败"_gbk : "下载失败："_gbk + errorName;
}

DownloadResult Failed(const Text& errorName) {
  ShowStatus(FailureText(errorName));
  if (followedDownloads > 1) pollsLeftToTheFailure = kPollsAFailureStays;
  return kDownloadFailed;
}

// The folder is opened only when the user leaves the box's check box ticked.
void ShowCompletion() {
  ShowStatus("下载完成，进度：100%"_gbk);
  SetControlProperty(Control(kTimer), property::kText, 1000);
  bool openFolder = false;
  ShowMessageDialog({.title = "恭喜"_gbk,
                     .message = "下载完成！~"_gbk,
                     .checkBox = "打开下载目录"_gbk,
                     .checkBoxTicked = true},
                    &openFolder);
  if (openFolder) ShellExecuteAction(SHELL_OPERATION_OPEN, Globals().Get(AppText::DownloadFolder));
}

// Polls the started task until it completes or fails, or the window closes. The completion is
// told once the engine calls the task complete, when the file stands under its name; a task
// complete at the very first poll was already there and is not told.
DownloadResult FollowTask(DownloadEngine& engine, int taskId) {
  struct Followed {
    Followed() { ++followedDownloads; }
    ~Followed() {
      if (--followedDownloads == 0) pollsLeftToTheFailure = 0;
    }
  } followed;
  int failedQueries = 0;
  for (bool firstPoll = true;; firstPoll = false) {
    if (!IsWindowOpen(kWindow)) return kDownloadWindowClosed;
    const Text status = engine.GetStatusName(taskId);
    if (status == "COMPLETE") {
      if (!firstPoll) ShowCompletion();
      return kDownloadComplete;
    }
    if (status == "ERROR" || status == "NOITEM") return Failed(engine.GetErrorName(taskId));
    failedQueries = status.empty() ? failedQueries + 1 : 0;
    if (failedQueries >= kMostFailedQueries) return Failed({});
    if (pollsLeftToTheFailure > 0) --pollsLeftToTheFailure;
    else if (PercentShown(engine.GetPercent(taskId)) == 0)
      ShowStatus("即将下载，资源加载中。。。"_gbk);
    else
      ShowStatus(ProgressText(engine.GetPercent(taskId), engine.GetTotalSize(taskId),
                              engine.GetSpeed(taskId)));
    DelayWithEvents(kPollMilliseconds);
  }
}

} // namespace

std::int32_t PercentShown(float percent) { return ToInteger(static_cast<double>(percent) * 100); }

Text ProgressText(float percent, std::int64_t totalSize, std::int32_t speed) {
  return "下载中。。。。。进度："_gbk + ToText(PercentShown(percent)) + "%  文件大小："_gbk +
         ToText(FloorToInt(static_cast<double>(totalSize) / 1'000'000)) + "MB  速度："_gbk +
         ToText(FloorToInt(static_cast<double>(speed) / 1'000'000)) + "MB/S";
}

Text ProposedFileName(const Text& title, const Text& qualityLabel, const Text& streamColumn) {
  const Text extension = FindText(streamColumn, "flv") > 0 ? ".flv" : ".mp4";
  return SafeFileName(title, " " + qualityLabel + extension);
}

std::int32_t RunDownload(const Text& url, const Text& fileName) {
  const auto engine = Globals().EngineObject();
  if (engine == nullptr) return kDownloadNotCreated;
  // The wait for a starting engine handles the window's events: with the buttons off, no second
  // download can begin inside this one.
  EnableButtons(false);
  if (!WaitForEngineStart()) {
    if (!IsWindowOpen(kWindow)) return kDownloadWindowClosed;
    // Another program may keep the engine folder for as long as it likes; the user is told
    // rather than kept waiting.
    ShowStatus(FailureText({}));
    EnableButtons(true);
    return kDownloadEngineNotReady;
  }
  const int taskId = engine->CreateTask(url, "https://" + ProgramSettings().webHost, std::nullopt,
                                        fileName, Globals().Get(AppText::DownloadFolder), 0, 1, 1);
  if (taskId == 0 || !engine->StartTask(taskId)) {
    EnableButtons(true);
    return taskId == 0 ? kDownloadNotCreated : kDownloadNotStarted;
  }
  const DownloadResult result = FollowTask(*engine, taskId);
  // A task left behind by a closed window would go on writing for nobody; deleting it also
  // removes its working file.
  if (result == kDownloadWindowClosed) engine->DeleteTask(taskId);
  else EnableButtons(true);
  return result;
}

void DownloadButtonClicked() {
  const int row = GetControlInt(Control(kParts), property::kFirstSelectedRow);
  if (row == -1) {
    ShowMessageDialog({.title = "告警 :"_gbk, .message = "请选择一项视频后再点击下载"_gbk});
    return;
  }
  const Text url = ListGetCell(Control(kParts), row, 4);
  const Text proposed =
      ProposedFileName(ListGetCell(Control(kParts), row, 1), Globals().Get(AppText::QualityLabel),
                       ListGetCell(Control(kParts), row, 3));
  SetControlProperty(Control(kSaveDialog), property::kContent, proposed);
  // A cancelled dialog ends the download; a chosen path names both the folder and the file.
  if (!OpenFileDialog(Control(kSaveDialog))) return;
  const Text path = GetControlText(Control(kSaveDialog), property::kContent);
  const int separator = FindTextReverse(path, "\\");
  if (separator < 1 || separator == static_cast<int>(path.size())) return;
  const Text fileName = path.substr(separator);
  // A name typed in the dialog may be too long for the file system; no task could make its file.
  if (!FileNameFits(fileName)) {
    ShowStatus(FailureText(DownloadEngine::ErrorCodeName(kCreateFileError)));
    return;
  }
  Globals().Set(AppText::DownloadFolder, path.substr(0, separator));
  RunDownload(url, fileName);
}
