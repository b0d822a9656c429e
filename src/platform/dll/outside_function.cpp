#include "platform/dll/outside_function.h"

#include "platform/dll/dll_load_folder.h"
#include "platform/fs/path_mapping.h"
#include "platform/fs/private_folders.h"
#include "platform/kernel/fatal_error.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/gbk_utf8.h"
#include "platform/kernel/text_types.h"

#include <dlfcn.h>
#include <string>

namespace {

void* Open(const std::filesystem::path& file) {
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// A file name without an extension means a ".dll", as Windows has it.
Text WithExtension(const Text& library) {
  const std::size_t nameStart = library.find_last_of("\\/:");
  const std::size_t dot = library.find('.', nameStart == Text::npos ? 0 : nameStart + 1);
  return dot == Text::npos ? library + ".dll" : library;
}

void* LoadOutsideLibrary(const Text& library) {
  const Text file = WithExtension(library);
  if (file.find_first_of("\\/:") != Text::npos) {
    const auto mapped = MapWindowsPath(file);
    return mapped ? Open(mapped->posix) : nullptr;
  }
  if (const Text folder = GetDllLoadFolder(); !folder.empty()) {
    if (const auto mapped = MapWindowsPath(folder + file)) {
      if (void* handle = Open(mapped->posix)) return handle;
    }
  }
  const std::string name = GbkToUtf8(file);
  if (void* handle = Open(ExecutableFolder() / name)) return handle;
  // Without a slash, the dynamic loader searches the system's library path.
  return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

void* BindOutsideFunction(const char* library, const char* exportName) {
  const Text libraryName = library != nullptr ? library : "";
  const Text exportText = exportName != nullptr ? exportName : "";
  if (libraryName.empty())
    EndProgramWithError("无法找到指定DLL库文件中的输出命令“"_gbk + exportText + "”"_gbk);
  void* handle = LoadOutsideLibrary(libraryName);
  void* address =
      handle != nullptr && !exportText.empty() ? dlsym(handle, exportText.c_str()) : nullptr;
  if (address == nullptr)
    EndProgramWithError("无法找到指定DLL库文件“"_gbk + libraryName + "”中的输出命令“"_gbk +
                        exportText + "”"_gbk);
  return address;
}
