#pragma once
// Extracting an archive into a folder with the archive library 7-zip32 ("7-zip32.dll", written to
// the temporary folder at start by InstallSevenZipDll), and the progress reports and pause/cancel
// state of an extraction.

#include "platform/kernel/text_types.h"

#include <atomic>
#include <cstdint>

// The caller's progress routine: the extracted file's name and its percent; 100 with an empty
// name at the end.
using ExtractProgressRoutine = void (*)(const Text& fileName, std::int32_t percent);

// The routine the library calls during an extraction: window, message, state (2 at the end) and
// the address of an ExtractProgress record. Answering false stops the extraction.
using SevenZipProgressRoutine = bool (*)(std::int32_t window, std::int32_t message,
                                         std::int32_t state, const void* record);

// 0 run, 1 cancel, 2 pause; any other value acts as 0. May be set from any thread.
extern std::atomic<std::int32_t> ExtractState;
// The routine of the last SevenZipExtract; it stays set until the next one.
extern ExtractProgressRoutine ExtractCallback;
// Takes the place of the program's folder in reported names; empty unless someone sets it.
extern Text ExtractRootReplacement;

// Extracts `files` (names inside the archive separated by ","; empty means all) of `archive` into
// `folder`, which is made when missing: with the archive's folders ("x"), or every file directly
// into the folder when `flat` ("e"). True when the library reports success.
bool SevenZipExtract(const Text& archive, const Text& folder, bool flat = false,
                     const Text& password = {}, ExtractProgressRoutine progress = nullptr,
                     const Text& files = {});

// Creates every missing level of an absolute folder path "<drive>:\a\b..." (a trailing "\" is
// allowed). False for a bare drive, a relative path, an empty, "." or ".." level, or a level that
// cannot be created; levels made before such a failure stay.
bool MakeFolderPath(const Text& path);

// The first pieces of the library's command line: the mode ("x " or "e "), a blank, the quoted
// archive, " -hide -y ", the quoted folder (ending in "\"), a blank and the file part.
Text BuildExtractCommand(const Text& mode, const Text& archive, const Text& folder,
                         const Text& fileList);

// Handles one progress call of the library: waits while the state is 2 (pause), answers false
// while it is 1 (cancel), else reports the file's name and percent to ExtractCallback and answers
// true.
bool ExtractProgressCallback(std::int32_t window, std::int32_t message, std::int32_t state,
                             const void* record);

// What the library is given; it forwards to ExtractProgressCallback.
bool ExtractProgressThunk(std::int32_t window, std::int32_t message, std::int32_t state,
                          const void* record);
