/*
 * Flat exported entry points that forward to the DownloadService singleton and report success as 1
 * and failure as 0. Task creation reads its request from a caller's byte block. Progress queries
 * write into a caller's record at fixed offsets. Path setting and upload limiting accept their
 * arguments and change nothing.
 */
#include "outside/xldl/xldl.h"

#include "outside/xldl/download_service.h"
#include "outside/xldl/download_settings.h"
#include "outside/xldl/task_request.h"

#include <cstring>

namespace {

using namespace xldl_record;

// Copies the value's bytes to the offset, so the record needs no alignment and each field takes
// the width of the value's type.
template <typename Value> void Put(void* record, std::size_t offset, Value value) {
  std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

} // namespace

std::int32_t XL_SetMiniTpPath(const char16_t*) { return 1; }

std::int32_t XL_Init() { return DownloadService::Instance().Init() ? 1 : 0; }

std::int32_t XL_UnInit() {
  DownloadService::Instance().UnInit();
  return 1;
}

std::int32_t XL_CreateTask(const void* taskParams) {
  auto request = ReadTaskRequest(static_cast<const unsigned char*>(taskParams));
  // An unreadable request block gives 0; otherwise the result is Create's, with the download
  // settings read at this call.
  if (!request) return 0;
  return DownloadService::Instance().Create(std::move(*request), ReadDownloadSettings());
}

std::int32_t XL_StartTask(std::int32_t taskId) {
  return DownloadService::Instance().Start(taskId) ? 1 : 0;
}

std::int32_t XL_StopTask(std::int32_t taskId) {
  return DownloadService::Instance().Stop(taskId) ? 1 : 0;
}

std::int32_t XL_ForceStopTask(std::int32_t taskId) { return XL_StopTask(taskId); }

std::int32_t XL_DeleteTask(std::int32_t taskId) {
  return DownloadService::Instance().Delete(taskId) ? 1 : 0;
}

std::int32_t XL_QueryTaskInfoEx(std::int32_t taskId, void* taskInfo) {
  TaskProgress progress;
  if (taskInfo == nullptr || !DownloadService::Instance().Query(taskId, progress)) return 0;
  Put(taskInfo, kStatusAt, progress.status);
  Put(taskInfo, kErrorCodeAt, progress.error);
  Put(taskInfo, kTotalSizeAt, progress.totalSize);
  Put(taskInfo, kPercentAt, progress.percent);
  Put(taskInfo, kSpeedAt, progress.speed);
  return 1;
}

std::int32_t XL_SetUploadSpeedLimit(std::int32_t, std::int32_t) { return 1; }
