#pragma once
// The binding of the download library "xldl.dll". The object holds nothing: each operation calls
// the library's export of the same purpose, bound by name on its first call. Init prepares the
// engine folder and starts the library; tasks are made from texts and polled by id.

#include "platform/kernel/text_types.h"

#include <cstdint>
#include <optional>

class DownloadEngine {
public:
  // Destroying releases nothing in the library, which is never shut down by the program; a copy
  // is an equal object.
  DownloadEngine() = default;
  DownloadEngine(const DownloadEngine&) = default;
  DownloadEngine& operator=(const DownloadEngine&) = default;

  // Prepares the folder's "XLDld" engine and starts the library; gives XL_Init's result. With the
  // unpack flag 0 it only starts the library. Otherwise the engine the program carries is put
  // there whole (UnpackEngineUnlessPresent) unless this build's engine is already in place; one
  // that another build left is replaced. Both run flags start the second companion program when
  // its file is already there. A thread asked to stop while it waits for its turn at the engine
  // folder gives up: Init then gives 0 without starting the library.
  int Init(const Text& folder, int unpackFlag, int runFlagA, int runFlagB);
  int UnInit();

  // The text (GBK) as UTF-16LE with its terminating zero unit; an empty text gives two zero bytes,
  // an absent one no bytes.
  [[nodiscard]] static Bytes ToWideBytes(const std::optional<Text>& text);

  // A task id, 0 when none was made. Absent or empty texts leave their fields zero; an option
  // word is set only by a flag of exactly 1. A text too long for its field makes no task.
  [[nodiscard]] int CreateTask(const std::optional<Text>& taskUrl,
                               const std::optional<Text>& refererUrl,
                               const std::optional<Text>& cookies, const Text& fileName,
                               const Text& saveFolder, int optionFlag1, int optionFlag2,
                               int optionFlag3);
  bool StartTask(int taskId);
  int StopTask(int taskId);
  int ForceStopTask(int taskId);
  int DeleteTask(int taskId);

  // One query each; a failed query gives "" or 0.
  [[nodiscard]] Text GetStatusName(int taskId);
  [[nodiscard]] Text GetErrorName(int taskId);
  [[nodiscard]] std::int64_t GetTotalSize(int taskId);
  [[nodiscard]] std::int64_t GetInfoInt64At1056(int taskId);
  [[nodiscard]] float GetPercent(int taskId);
  [[nodiscard]] std::int32_t GetInfoInt32At1072(int taskId);
  [[nodiscard]] std::int32_t GetInfoInt32At1076(int taskId);
  [[nodiscard]] std::int64_t GetInfoInt64At1104(int taskId);
  [[nodiscard]] std::int64_t GetInfoInt64At1120(int taskId);
  [[nodiscard]] std::int64_t GetInfoInt64At1128(int taskId);
  [[nodiscard]] std::int32_t GetSpeed(int taskId);
  [[nodiscard]] std::int32_t GetInfoInt32At1156(int taskId);
  [[nodiscard]] std::int32_t GetInfoInt32At1160(int taskId);
  [[nodiscard]] std::int32_t GetInfoInt32At1164(int taskId);
  [[nodiscard]] std::int32_t GetInfoInt32At1172(int taskId);

  // Fixed names; "" for a code or status without one.
  [[nodiscard]] static Text ErrorCodeName(int code);
  [[nodiscard]] static Text StatusName(int status);

  void SetUploadSpeedLimit(int first, int second);
};
