// A stand-in for the archive library that records how the program calls it, built under the same
// file name "7-zip32.dll". The tests reach the record through the extra exports below.

#include <cstdint>
#include <string>

namespace {

using ProgressRoutine = bool (*)(std::int32_t, std::int32_t, std::int32_t, const void*);

struct Record {
  std::int32_t ownerWindow = -1;
  ProgressRoutine routine = nullptr;
  std::int32_t window = -1;
  std::string commandLine;
  std::uint32_t outputSize = 99;
  int result = 0;
  bool endCallAnswer = false;
};

Record record;

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int SevenZipSetOwnerWindowEx(std::int32_t window, ProgressRoutine routine) {
  record.ownerWindow = window;
  record.routine = routine;
  return 1;
}

// Records the call, reports the end to the routine, and gives the result asked for.
EXPORT int SevenZip(std::int32_t window, const char* commandLine, char*, std::uint32_t size) {
  record.window = window;
  record.commandLine = commandLine != nullptr ? commandLine : "";
  record.outputSize = size;
  if (record.routine != nullptr) record.endCallAnswer = record.routine(0, 0, 2, nullptr);
  return record.result;
}

EXPORT const char* RecordedCommandLine() { return record.commandLine.c_str(); }
EXPORT std::int32_t RecordedWindow() { return record.window; }
EXPORT std::int32_t RecordedOwnerWindow() { return record.ownerWindow; }
EXPORT std::uint32_t RecordedOutputSize() { return record.outputSize; }
EXPORT ProgressRoutine RecordedRoutine() { return record.routine; }
EXPORT bool RecordedEndCallAnswer() { return record.endCallAnswer; }
EXPORT void SetNextResult(int result) { record.result = result; }
