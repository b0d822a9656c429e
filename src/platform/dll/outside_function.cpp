#include "platform/dll/outside_function.h"

#include "platform/dll/dll_load_folder.h"
#include "platform/fs/path_mapping.h"
#include "platform/fs/private_folders.h"
#include "platform/kernel/fatal_error.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/gbk_utf8.h"
#include "platform/kernel/text_types.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

// The loader's reasons for each place it was refused, in the order tried. The fatal message names
// only the library and the export; these name the file and the cause, such as a temporary folder
// that does not allow running programs.
using Refusals = std::vector<std::string>;

// The loader's text for its last failure on this thread, without the file's name that it usually
// starts with, since the reason is written behind that name anyway.
std::string LoaderReason(const std::string& file) {
  const char* error = dlerror();
  std::string reason = error != nullptr ? error : "no reason given";
  if (reason.starts_with(file + ": ")) reason.erase(0, file.size() + 2);
  return reason;
}

struct Loaded {
  void* handle = nullptr;
  std::string file; // as it was given to the loader
};

Loaded Open(const std::string& file, Refusals& refusals) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) refusals.push_back("cannot load " + file + ": " + LoaderReason(file));
  return {handle, file};
}

// A file name without an extension means a ".dll", as Windows has it.
Text WithExtension(const Text& library) {
  const std::size_t nameStart = library.find_last_of("\\/:");
  const std::size_t dot = library.find('.', nameStart == Text::npos ? 0 : nameStart + 1);
  return dot == Text::npos ? library + ".dll" : library;
}

Loaded LoadOutsideLibrary(const Text& library, Refusals& refusals) {
  const Text file = WithExtension(library);
  if (file.find_first_of("\\/:") != Text::npos) {
    const auto mapped = MapWindowsPath(file);
    return mapped ? Open(mapped->posix.string(), refusals) : Loaded{};
  }
  if (const Text folder = GetDllLoadFolder(); !folder.empty()) {
    if (const auto mapped = MapWindowsPath(folder + file)) {
      if (Loaded loaded = Open(mapped->posix.string(), refusals); loaded.handle != nullptr)
        return loaded;
    }
  }
  const std::string name = GbkToUtf8(file);
  if (Loaded loaded = Open((ExecutableFolder() / name).string(), refusals);
      loaded.handle != nullptr)
    return loaded;
  // Without a slash, the dynamic loader searches the system's library path.
  return Open(name, refusals);
}

// Standard error is unbuffered, so each line is out before the fatal message ends the program.
void WriteRefusals(const Refusals& refusals) {
  for (const std::string& refusal : refusals) std::fprintf(stderr, "Orvane: %s\n", refusal.c_str());
}

} // namespace

void* BindOutsideFunction(const char* library, const char* exportName) {
  const Text libraryName = library != nullptr ? library : "";
  const Text exportText = exportName != nullptr ? exportName : "";
  if (libraryName.empty())
    EndProgramWithError("无法找到指定DLL库文件中的输出命令“"_gbk + exportText + "”"_gbk);
  Refusals refusals;
  const Loaded loaded = LoadOutsideLibrary(libraryName, refusals);
  void* address = nullptr;
  if (loaded.handle != nullptr && !exportText.empty()) {
    address = dlsym(loaded.handle, exportText.c_str());
    if (address == nullptr)
      refusals.push_back("cannot bind " + GbkToUtf8(exportText) + " in " + loaded.file + ": " +
                         LoaderReason(loaded.file));
  }
  if (address == nullptr) {
    WriteRefusals(refusals);
    EndProgramWithError("无法找到指定DLL库文件“"_gbk + libraryName + "”中的输出命令“"_gbk +
                        exportText + "”"_gbk);
  }
  return address;
}
