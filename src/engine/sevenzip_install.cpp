#include "engine/sevenzip_install.h"

#include "embedded/SevenZipLibraryImage.h"
#include "platform/dll/dll_load_folder.h"
#include "platform/fs/file_operations.h"
#include "platform/fs/special_folders.h"

std::int32_t InstallSevenZipDll() {
  const Text temporaryFolder = GetSpecialFolder(SPECIAL_FOLDER_TEMP);
  SetDllLoadFolder(temporaryFolder);
  // Without a temporary folder the bare name would land in the current folder.
  if (!temporaryFolder.empty())
    WriteBytesToFile(temporaryFolder + "7-zip32.dll", SevenZipLibraryImage());
  return 0;
}
