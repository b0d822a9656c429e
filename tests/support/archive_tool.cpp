/*
 * Helpers for archive tests: they run the 7zz tool as a child process and write, read and list
 * files so that archive contents can be compared. FilesBelow reads a whole tree into a map from
 * relative path to content, and Digests shrinks such a map to sizes and hashes so failure messages
 * stay short.
 */
#include "support/archive_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace testing_support {

bool RunArchiveTool(const std::filesystem::path& workingFolder,
                    const std::vector<std::string>& arguments) {
  // argv points into the caller's strings, so they must stay alive until posix_spawnp has copied
  // them; the list ends with a null pointer.
  std::vector<char*> argv{const_cast<char*>("7zz")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child changes folder before it runs 7zz, so the test process's own working directory never
  // changes.
  posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  // The child's standard output and standard error both go to /dev/null.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t process = 0;
  const int started = posix_spawnp(&process, "7zz", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the spawn fails, for example because 7zz is not on the PATH, this returns false without
  // waiting.
  if (started != 0) return false;
  int status = 0;
  if (waitpid(process, &status, 0) != process) return false;
  // A child killed by a signal counts as a failure, just like a non-zero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void WriteTestFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

std::string ReadTestFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  // An error ends the walk without a report; files read before it stay in the map.
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    // is_regular_file follows links, so symlinks are excluded separately.
    if (it->is_regular_file() && !it->is_symlink())
      files.emplace(std::filesystem::relative(it->path(), folder).generic_string(),
                    ReadTestFile(it->path()));
  }
  return files;
}

std::map<std::string, std::string> Digests(const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> digests;
  for (const auto& [name, content] : files)
    digests.emplace(name, std::to_string(content.size()) + " bytes, hash " +
                              std::to_string(std::hash<std::string>{}(content)));
  return digests;
}

} // namespace testing_support
