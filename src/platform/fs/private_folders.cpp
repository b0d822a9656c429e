#include "platform/fs/private_folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The program's own overrides may be relative to the current folder; the XDG variables count
// only when they are absolute, as their convention says.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name, bool relativeAllowed) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  if (!relativeAllowed && *value != '/') return std::nullopt;
  std::error_code error;
  fs::path path = fs::absolute(value, error);
  if (error) return std::nullopt;
  return path.lexically_normal();
}

std::optional<fs::path> HomeFolder() {
  if (auto home = AbsoluteFromEnvironment("HOME", false)) return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return fs::path(entry->pw_dir);
  return std::nullopt;
}

// Creates the folder (and any missing parent) and makes sure that it belongs to the current user
// and that nobody else can enter it.
std::optional<fs::path> EnsurePrivateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder.parent_path(), error);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
    return std::nullopt;
  if ((status.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) return std::nullopt;
  return folder;
}

// Where the folder belongs: the program's own variable, else below the XDG one, else below home.
std::optional<fs::path> FolderPlace(const char* overrideName, const char* xdgName,
                                    const fs::path& belowXdg, const fs::path& belowHome) {
  if (auto chosen = AbsoluteFromEnvironment(overrideName, true)) return chosen;
  if (auto xdg = AbsoluteFromEnvironment(xdgName, false)) return *xdg / belowXdg;
  if (auto home = HomeFolder()) return *home / belowHome;
  return std::nullopt;
}

} // namespace

std::optional<fs::path> PrivateDataFolder() {
  const auto place =
      FolderPlace("ORVANE_DATA_DIR", "XDG_DATA_HOME", "orvane/c", ".local/share/orvane/c");
  return place ? EnsurePrivateFolder(*place) : std::nullopt;
}

std::optional<fs::path> PrivateTempFolder() {
  const auto place =
      FolderPlace("ORVANE_TEMP_DIR", "XDG_RUNTIME_DIR", "orvane", ".cache/orvane/tmp");
  auto folder = place ? EnsurePrivateFolder(*place) : std::nullopt;
  // Without it the archive library and the download engine cannot be had; the message that
  // says so later names only a library.
  if (!folder)
    std::fprintf(stderr,
                 "Orvane: no temporary folder: %s cannot be made, or is not private to "
                 "this user\n",
                 place ? place->c_str() : "(no home folder)");
  return folder;
}

fs::path ExecutableFolder() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::current_path(error);
  return executable.parent_path();
}
