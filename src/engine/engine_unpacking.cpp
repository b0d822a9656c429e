#include "engine/engine_unpacking.h"

#include "embedded/EngineArchive.h"
#include "embedded/EngineStampName.h"
#include "engine/archive_extraction.h"
#include "platform/fs/file_operations.h"
#include "platform/fs/folder_placement.h"
#include "platform/fs/special_folders.h"
#include "platform/kernel/thread_stop.h"

namespace {

constexpr const char* kEngine = "\\XLDld";
// Where the engine is unpacked before it takes its place, and where the engine it replaces goes
// before it is removed. Only the holder of the engine folder's lock uses these names, so they are
// fixed, and whatever a killed holder left under them is removed by the next one.
constexpr const char* kUnpacking = "\\XLDld.unpacking";
constexpr const char* kReplaced = "\\XLDld.replaced";

// Where an unpacking straight into the engine's own folder, as other builds do it, leaves the
// archive when it is cut short. Beside such an archive the engine folder may hold the stamp
// without the whole engine.
Text ArchiveOfAnInPlaceUnpacking() { return GetSpecialFolder(SPECIAL_FOLDER_TEMP) + "download.7z"; }

// Unpacks into the folder for unpacking; true when this build's engine came out whole and is on
// the disk.
bool UnpackBeside(const Text& unpacking) {
  const Text archive = unpacking + "\\download.7z";
  const bool unpacked = MakeFolderPath(unpacking) && WriteBytesToFile(archive, EngineArchive()) &&
                        SevenZipExtract(archive, unpacking);
  RemoveFile(archive);
  return unpacked && HoldsThisBuildsEngine(unpacking) && FlushFolderTree(unpacking + kEngine);
}

} // namespace

bool HoldsThisBuildsEngine(const Text& engineFolder) {
  const auto stamp = EngineStampName();
  return FileExists(engineFolder + kEngine + "\\MiniThunderPlatform.exe") &&
         FileExists(engineFolder + kEngine + "\\" + Text(stamp.begin(), stamp.end()));
}

bool UnpackEngineUnlessPresent(const Text& engineFolder) {
  MakeFolderPath(engineFolder);
  const FolderLock lock(engineFolder);
  if (!lock.MayGoOn()) return !CurrentThreadStopRequested();
  const Text unpacking = engineFolder + kUnpacking;
  const Text replaced = engineFolder + kReplaced;
  RemoveTree(unpacking);
  RemoveTree(replaced);
  const Text leftArchive = ArchiveOfAnInPlaceUnpacking();
  if (HoldsThisBuildsEngine(engineFolder) && !FileExists(leftArchive)) return true;

  if (UnpackBeside(unpacking)) {
    // What has the name goes aside first, as a folder is not renamed over another. Every start of
    // this build looks at the engine holding the lock, so none sees the moment between.
    RenamePath(engineFolder + kEngine, replaced);
    if (RenamePath(unpacking + kEngine, engineFolder + kEngine)) {
      RemoveFile(leftArchive);
      SetFileAttrs(engineFolder + kEngine + "\\",
                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    } else {
      RenamePath(replaced, engineFolder + kEngine);
    }
  }
  RemoveTree(unpacking);
  RemoveTree(replaced);
  return true;
}
