#pragma once
// Downloading the selected part: the file name proposed for it, the save dialog, and one engine
// task followed in the status line until it ends. Everything runs on the window's thread, inside
// the download button's click.

#include "platform/kernel/text_types.h"

#include <cstdint>

// How RunDownload ended.
enum DownloadResult : std::int32_t {
  kDownloadNotCreated = 0, // the engine made no task; nothing else was done
  kDownloadComplete = 1,
  kDownloadFailed = 2,     // the engine reported the task failed; the status line says why
  kDownloadNotStarted = 3, // the engine did not start the task; nothing else was done
  kDownloadWindowClosed = 4,
  kDownloadEngineNotReady = 5, // the engine's start had not ended in time; the status line says so
};

// The handler of the download button.
void DownloadButtonClicked();

// Creates and starts a task for the stream address, saved as `fileName` in the program's
// download folder, and follows it until it completes, fails or the window closes.
std::int32_t RunDownload(const Text& url, const Text& fileName);

// The name proposed for a part: title, blank, quality label and ".flv" when the stream column
// holds "flv" (case-sensitive), else ".mp4"; made safe, with the title cut so that the name fits
// in a folder entry.
[[nodiscard]] Text ProposedFileName(const Text& title, const Text& qualityLabel,
                                    const Text& streamColumn);

// The status line for a poll whose percent (a fraction of 1), total size (bytes) and speed (bytes
// per second) are given; sizes and speeds in whole megabytes of 1,000,000 bytes, rounded down.
[[nodiscard]] Text ProgressText(float percent, std::int64_t totalSize, std::int32_t speed);

// The percent as shown: the fraction times 100, truncated toward zero.
[[nodiscard]] std::int32_t PercentShown(float percent);
