/*
 * Runs one extraction through the archive library. SevenZipExtract resets the shared state, makes
 * the target folder, registers the thunk and stores the caller's routine, then builds the command
 * line and calls the library. While it runs, the library calls the thunk, which forwards to
 * ExtractProgressCallback. That call waits in pause turns while ExtractState is 2 and answers
 * false on 1, so another thread steers the extraction only through ExtractState. Reported names
 * have the program folder replaced by ExtractRootReplacement.
 */
#include "engine/archive_extraction.h"

#include "engine/delay_pumping.h"
#include "engine/extract_progress.h"
#include "platform/dll/outside_function.h"
#include "platform/dll/routine_pointer.h"
#include "platform/fs/file_operations.h"
#include "platform/fs/find_file.h"
#include "platform/fs/special_folders.h"
#include "platform/kernel/thread_functions.h"
#include "text/characters.h"
#include "text/replacing.h"
#include "text/slicing.h"
#include "text/splitting.h"
#include "text/value_text.h"

#include <chrono>
#include <cstring>

// Atomic because a pause or cancel is written from another thread while the library's calls read
// it.
std::atomic<std::int32_t> ExtractState{0};
ExtractProgressRoutine ExtractCallback = nullptr;
Text ExtractRootReplacement;

namespace {

// The values of ExtractState.
constexpr std::int32_t kStateRun = 0;
constexpr std::int32_t kStateCancel = 1;
constexpr std::int32_t kStatePause = 2;
// The state argument of the library's last progress call.
constexpr std::int32_t kProgressEnd = 2;
constexpr std::int32_t kPauseMilliseconds = 500;

// Entry points of the archive library, named by library and export name.
const OutsideFunction<int(std::int32_t, SevenZipProgressRoutine)> SevenZipSetOwnerWindowEx{
    "7-zip32", "SevenZipSetOwnerWindowEx"};
const OutsideFunction<int(std::int32_t, const char*, char*, std::uint32_t)> SevenZip{"7-zip32",
                                                                                     "SevenZip"};

// One turn of the pause. A delay returns at once while a WM_CLOSE or WM_QUIT waits for the
// thread's own loop; the rest of the turn is then slept, so that a paused extraction never spins.
void WaitOnePauseTurn() {
  // Example: if the delay returns after 120 ms because a WM_QUIT waits, the remaining 380 ms are
  // slept.
  const auto start = std::chrono::steady_clock::now();
  DelayPumping(kPauseMilliseconds);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  if (waited.count() < kPauseMilliseconds)
    Sleep(static_cast<DWORD>(kPauseMilliseconds - waited.count()));
}

// Waits out a pause and then gives true to go on, false to cancel. A pause or cancel that another
// thread sets while the state is being put back to 0 is not lost.
bool WaitWhilePausedThenRun() {
  // A failed compare_exchange_weak loads the current value into `state`, so the loop checks it
  // again. A pause set at that moment is still waited out, and a cancel still ends the run.
  std::int32_t state = ExtractState.load();
  for (;;) {
    if (state == kStatePause) {
      WaitOnePauseTurn();
      state = ExtractState.load();
    } else if (state == kStateCancel) {
      return false;
    } else if (ExtractState.compare_exchange_weak(state, kStateRun)) {
      return true;
    }
  }
}

// Rounded share of the file written: 512 of 2048 gives 25. A size of 0 gives 0 instead of dividing
// by zero.
std::int32_t Percent(std::int32_t written, std::int32_t size) {
  if (size == 0) return 0;
  return ToInteger(static_cast<double>(written) / static_cast<double>(size) * 100.0);
}

} // namespace

bool SevenZipExtract(const Text& archive, const Text& folder, bool flat, const Text& password,
                     ExtractProgressRoutine progress, const Text& files) {
  // Cleared first, so a cancel or pause left from an earlier extraction does not stop this one.
  ExtractState = kStateRun;
  Text target(TextContent(folder));
  // The result is not checked; a folder that could not be made shows up as the library's failure.
  MakeFolderPath(target);
  if (TextRight(target, 1) != "\\") target += '\\';
  // Registered before the routine is stored, and without locking, so two extractions at once would
  // share ExtractCallback.
  SevenZipSetOwnerWindowEx(0, ExtractProgressThunk);
  ExtractCallback = progress;

  Text fileList;
  // Example: "a.txt,b.txt" becomes "\"a.txt\" \"b.txt\" ", each name quoted and followed by a
  // blank.
  for (const Text& item : SplitText(files, ",")) fileList += "\"" + item + "\" ";
  // No names means the whole archive.
  if (fileList.empty()) fileList = "*";
  const Text mode = flat ? "e " : "x ";
  // The -p switch is always added; an empty password gives -p"".
  const Text command = BuildExtractCommand(mode, archive, target, fileList) + " -p\"" +
                       Text(TextContent(password)) + "\"";
  // The library's output is not wanted, so a one-byte buffer is passed with length 0.
  char output[1] = {};
  // The library answers 0 on success.
  return SevenZip(0, command.c_str(), output, 0) == 0;
}

Text BuildExtractCommand(const Text& mode, const Text& archive, const Text& folder,
                         const Text& fileList) {
  return Text(TextContent(mode)) + " \"" + Text(TextContent(archive)) + "\" -hide -y \"" +
         Text(TextContent(folder)) + "\" " + Text(TextContent(fileList));
}

// Example: "D:\a\b" splits into "D:", "a" and "b". D:\a and then D:\a\b are each looked up and
// created when absent.
bool MakeFolderPath(const Text& path) {
  const TextArray levels = SplitText(path, "\\");
  if (levels.size() < 2) return false;
  // The first level must be exactly a drive letter and a colon.
  if (TextLength(levels[0]) != 2 || levels[0][1] != ':') return false;
  Text current = levels[0];
  FindFileHolder search;
  for (std::size_t i = 1; i < levels.size(); ++i) {
    const Text& level = levels[i];
    if (level.empty() || level == "." || level == "..") return false;
    current += "\\" + level;
    const bool found = !FindFileEntry(current, FILE_ATTRIBUTE_DIRECTORY, search).empty();
    // The search is closed after every lookup, so the one holder can be reused for the next level.
    EndFindFile(search);
    if (!found && !CreateFolder(current)) return false;
  }
  return true;
}

bool ExtractProgressCallback(std::int32_t, std::int32_t, std::int32_t state, const void* record) {
  // Waiting here holds the library's own thread, which pauses the extraction itself; false cancels
  // it.
  if (!WaitWhilePausedThenRun()) return false;
  if (state == kProgressEnd) {
    CallRoutinePointer(ExtractCallback, Text(), 100);
    return true;
  }
  ExtractProgress whole;
  // The whole record gives the sizes. The file part takes only the first
  // kExtractProgressFilePartSize bytes and leaves the rest zero.
  std::memcpy(&whole, record, sizeof whole);
  ExtractProgress filePart{};
  std::memcpy(&filePart, record, kExtractProgressFilePartSize);
  // strnlen stops at the field's end, so a name without a terminator is cut there.
  const Text destination(filePart.DestName, strnlen(filePart.DestName, sizeof filePart.DestName));
  // Only the first occurrence of the program folder is replaced.
  const Text name = ReplaceText(destination, GetRunFolder(), ExtractRootReplacement, 1, 1, true);
  CallRoutinePointer(ExtractCallback, name, Percent(whole.WrittenSize, whole.FileSize));
  return true;
}

bool ExtractProgressThunk(std::int32_t window, std::int32_t message, std::int32_t state,
                          const void* record) {
  return ExtractProgressCallback(window, message, state, record);
}
