#include "engine/sevenzip_install.h"

#include "embedded/SevenZipLibraryImage.h"
#include "platform/dll/dll_load_folder.h"
#include "platform/fs/file_operations.h"
#include "platform/fs/special_folders.h"

std::int32_t InstallSevenZipDll() {
  const Text temporaryFolder = GetSpecialFolder(SPECIAL_FOLDER_TEMP);
  SetDllLoadFolder(temporaryFolder);
  // Without a temporary folder the bare name would land in the current folder.
  if (temporaryFolder.empty()) return 0;
  const Text file = temporaryFolder + "7-zip32.dll";
  // A file that already holds the image is left as it is: writing it again would only cost a
  // flush to disk at every start.
  if (!FileHoldsBytes(file, SevenZipLibraryImage())) WriteBytesToFile(file, SevenZipLibraryImage());
  return 0;
}
