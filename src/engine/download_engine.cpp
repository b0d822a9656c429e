/*
 * Wraps the download engine library behind DownloadEngine. Init may start a companion program and
 * unpack the engine folder, then points the library at that folder and initializes it. CreateTask
 * packs the task's texts as UTF-16, converted from GBK, into a zeroed parameter record. The task
 * calls pass the id straight to the library. Every getter queries a fresh information record and
 * returns one field of it, or an empty or zero value when the library fills nothing.
 */
#include "engine/download_engine.h"

#include "engine/engine_unpacking.h"
#include "engine/task_records.h"
#include "platform/dll/dll_load_folder.h"
#include "platform/dll/outside_function.h"
#include "platform/fs/run_program.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/gbk_literal.h"
#include "text/replacing.h"

#include <algorithm>
#include <memory>

namespace {

// Entry points of the engine library, named by library and export name.
const OutsideFunction<std::int32_t(const char16_t*)> XL_SetMiniTpPath{"xldl.dll",
                                                                      "XL_SetMiniTpPath"};
const OutsideFunction<std::int32_t()> XL_Init{"xldl.dll", "XL_Init"};
const OutsideFunction<std::int32_t()> XL_UnInit{"xldl.dll", "XL_UnInit"};
const OutsideFunction<std::int32_t(const TaskParams*)> XL_CreateTask{"xldl.dll", "XL_CreateTask"};
const OutsideFunction<std::int32_t(std::int32_t)> XL_StartTask{"xldl.dll", "XL_StartTask"};
const OutsideFunction<std::int32_t(std::int32_t)> XL_StopTask{"xldl.dll", "XL_StopTask"};
const OutsideFunction<std::int32_t(std::int32_t)> XL_ForceStopTask{"xldl.dll", "XL_ForceStopTask"};
const OutsideFunction<std::int32_t(std::int32_t)> XL_DeleteTask{"xldl.dll", "XL_DeleteTask"};
const OutsideFunction<std::int32_t(std::int32_t, TaskInfo*)> XL_QueryTaskInfoEx{
    "xldl.dll", "XL_QueryTaskInfoEx"};
const OutsideFunction<std::int32_t(std::int32_t, std::int32_t)> XL_SetUploadSpeedLimit{
    "xldl.dll", "XL_SetUploadSpeedLimit"};

// Copies the converted text from the start of the field; false when it does not fit.
template <std::size_t N> bool PutText(std::array<std::uint8_t, N>& field, const Bytes& text) {
  // The converted text already ends in its zero unit, so the check counts the terminator. A text
  // that fills the field exactly still ends in zero, and shorter ones leave the zeroed tail.
  if (text.size() > N) return false;
  std::copy(text.begin(), text.end(), field.begin());
  return true;
}

// The filled record, or nothing when the library did not fill it.
std::optional<TaskInfo> Query(int taskId) {
  auto info = std::make_unique<TaskInfo>();
  // A result of 0 means the record was not filled, and nothing is returned.
  if (XL_QueryTaskInfoEx(taskId, info.get()) == 0) return std::nullopt;
  return *info;
}

// The second companion's command line: its path alone, quoted so that a blank in a folder name
// does not end the program name there. A double quote cannot stand inside a quoted program name,
// so a path holding one has no command line.
std::optional<Text> CompanionCommandLine(const Text& engineFolder) {
  const Text program = engineFolder + "\\XLDld\\MiniTPFw.exe";
  // Checked on the GBK bytes; '"' is below 0x40, so it never appears as the second byte of a
  // double-byte character.
  if (program.find('"') != Text::npos) return std::nullopt;
  // Example: "C:\My Apps\engine" gives "\"C:\My Apps\engine\XLDld\MiniTPFw.exe\"", so the blank
  // stays inside the program name.
  return '"' + program + '"';
}

template <typename Field> Field QueryField(int taskId, Field TaskInfo::*field) {
  const auto info = Query(taskId);
  // A failed query gives the field type's zero, such as 0 or 0.0f.
  return info ? (*info).*field : Field{};
}

} // namespace

int DownloadEngine::Init(const Text& folder, int unpackFlag, int runFlagA, int runFlagB) {
  // Only one final "\" goes: the search starts at the last byte.
  const Text engineFolder = ReplaceText(
      folder, "\\", "", static_cast<int>(TextContent(folder).size()), std::nullopt, true);
  // The companion starts only when both run flags are non-zero, and it starts before any
  // unpacking.
  if (runFlagB != 0 && runFlagA != 0) {
    if (const auto commandLine = CompanionCommandLine(engineFolder))
      RunProgram(*commandLine, false, 1);
  }
  // With unpackFlag 0 the library is initialized as it is: no unpacking, no load folder and no
  // program path.
  if (unpackFlag == 0) return XL_Init();
  // A start asked to stop, as the program ends, may give up waiting for its turn at the engine
  // folder; the engine's files may be missing then, and the library is not bound.
  if (!UnpackEngineUnlessPresent(engineFolder)) return 0;
  // After any unpacking: the archive library was bound from the folder set at start.
  SetDllLoadFolder(engineFolder + "\\XLDld");
  const Bytes path = ToWideBytes(engineFolder + "\\XLDld\\MiniThunderPlatform.exe");
  // An empty conversion passes null rather than a pointer into an empty buffer.
  XL_SetMiniTpPath(path.empty() ? nullptr : reinterpret_cast<const char16_t*>(path.data()));
  return XL_Init();
}

int DownloadEngine::UnInit() { return XL_UnInit(); }

// The first conversion call only counts the UTF-16 units, including the terminator. The second
// fills them. An absent text passes a null source, and when the count comes back as no units the
// result is empty.
Bytes DownloadEngine::ToWideBytes(const std::optional<Text>& text) {
  const char* source = text ? text->c_str() : nullptr;
  const int units = MultiByteToWideChar(CP_GBK, 0, source, -1, nullptr, 0);
  if (units <= 0) return {};
  std::vector<char16_t> block(static_cast<std::size_t>(units), 0);
  MultiByteToWideChar(CP_GBK, 0, source, -1, block.data(), units);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
  // Two bytes per unit, in memory order, with the terminator's two zero bytes last: "abc" gives 8
  // bytes.
  return Bytes(bytes, bytes + 2 * block.size());
}

int DownloadEngine::CreateTask(const std::optional<Text>& taskUrl,
                               const std::optional<Text>& refererUrl,
                               const std::optional<Text>& cookies, const Text& fileName,
                               const Text& saveFolder, int optionFlag1, int optionFlag2,
                               int optionFlag3) {
  // Zeroed, and too large for the stack of a worker.
  auto params = std::make_unique<TaskParams>();
  // Any text too long for its field ends the call with 0 before the library is called. Absent
  // texts convert to nothing and leave their field zero.
  if (!PutText(params->TaskUrl, ToWideBytes(taskUrl)) ||
      !PutText(params->RefererUrl, ToWideBytes(refererUrl)) ||
      !PutText(params->Cookies, ToWideBytes(cookies)) ||
      !PutText(params->FileName, ToWideBytes(fileName)) ||
      !PutText(params->SaveFolder, ToWideBytes(saveFolder)))
    return 0;
  params->ReservedCount = 5;
  // Only a flag of exactly 1 counts: 2 or -1 gives 0.
  params->OptionB = optionFlag2 == 1 ? 1 : 0;
  params->OptionA = optionFlag1 == 1 ? 1 : 0;
  params->OptionC = optionFlag3 == 1 ? 1 : 0;
  return XL_CreateTask(params.get());
}

bool DownloadEngine::StartTask(int taskId) { return XL_StartTask(taskId) != 0; }
int DownloadEngine::StopTask(int taskId) { return XL_StopTask(taskId); }
int DownloadEngine::ForceStopTask(int taskId) { return XL_ForceStopTask(taskId); }
int DownloadEngine::DeleteTask(int taskId) { return XL_DeleteTask(taskId); }

// Empty when the query fails, and also for a status outside the name table.
Text DownloadEngine::GetStatusName(int taskId) {
  const auto info = Query(taskId);
  return info ? StatusName(info->Status) : Text();
}

Text DownloadEngine::GetErrorName(int taskId) {
  const auto info = Query(taskId);
  return info ? ErrorCodeName(info->ErrorCode) : Text();
}

// Each getter queries the library anew, so two getters called in a row may read the task at
// different moments.
std::int64_t DownloadEngine::GetTotalSize(int taskId) {
  return QueryField(taskId, &TaskInfo::TotalSize);
}
std::int64_t DownloadEngine::GetInfoInt64At1056(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt64At1056);
}
float DownloadEngine::GetPercent(int taskId) { return QueryField(taskId, &TaskInfo::Percent); }
std::int32_t DownloadEngine::GetInfoInt32At1072(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt32At1072);
}
std::int32_t DownloadEngine::GetInfoInt32At1076(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt32At1076);
}
std::int64_t DownloadEngine::GetInfoInt64At1104(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt64At1104);
}
std::int64_t DownloadEngine::GetInfoInt64At1120(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt64At1120);
}
std::int64_t DownloadEngine::GetInfoInt64At1128(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt64At1128);
}
std::int32_t DownloadEngine::GetSpeed(int taskId) { return QueryField(taskId, &TaskInfo::Speed); }
std::int32_t DownloadEngine::GetInfoInt32At1156(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt32At1156);
}
std::int32_t DownloadEngine::GetInfoInt32At1160(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt32At1160);
}
std::int32_t DownloadEngine::GetInfoInt32At1164(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt32At1164);
}
std::int32_t DownloadEngine::GetInfoInt32At1172(int taskId) {
  return QueryField(taskId, &TaskInfo::InfoInt32At1172);
}

// A code not listed gives empty text, the same as a failed query in GetErrorName.
Text DownloadEngine::ErrorCodeName(int code) {
  switch (code) {
  case 0:
    return "未知错误"_gbk;
  case 1:
    return "创建文件失败"_gbk;
  case 2:
    return "写文件失败"_gbk;
  case 3:
    return "读文件失败"_gbk;
  case 4:
    return "重命名失败"_gbk;
  case 5:
    return "文件片校验失败"_gbk;
  case 6:
    return "文件全文校验失败"_gbk;
  case 7:
    return "删除文件失败失败"_gbk;
  case 16:
    return "无效的DOWN地址"_gbk;
  case 32:
    return "代理类型未知"_gbk;
  case 33:
    return "代理认证失败"_gbk;
  case 48:
    return "http下载中无ip可用"_gbk;
  case 64:
    return "任务超时"_gbk;
  case 65:
    return "任务取消"_gbk;
  case 66:
    return "MINITP崩溃"_gbk;
  case 67:
    return "TaskId 非法"_gbk;
  default:
    return {};
  }
}

Text DownloadEngine::StatusName(int status) {
  static const char* const kNames[] = {"NOITEM",   "ERROR",        "PAUSE",      "DOWNLOAD",
                                       "COMPLETE", "STARTPENDING", "STOPPENDING"};
  // The status indexes the table directly: 3 gives "DOWNLOAD". A negative status, or one from 7
  // up, gives empty text.
  if (status < 0 || status >= static_cast<int>(std::size(kNames))) return {};
  return kNames[status];
}

void DownloadEngine::SetUploadSpeedLimit(int first, int second) {
  // The library's result is dropped.
  XL_SetUploadSpeedLimit(first, second);
}
