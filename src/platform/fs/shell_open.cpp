/*
 * Hands an existing file, or an http or https address, to xdg-open. xdg-open is found on PATH,
 * given the target as its only argument, and is not waited for.
 */
#include "platform/fs/shell_open.h"

#include "platform/fs/file_operations.h"
#include "platform/fs/path_mapping.h"
#include "platform/fs/process_launch.h"
#include "platform/kernel/ascii_case.h"
#include "platform/kernel/gbk_utf8.h"

#include <string>
#include <string_view>

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ToAsciiLower(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool OpenWithDesktop(const std::string& target) {
  // A target that starts with '-' would reach xdg-open as an option, so it is refused, as is an
  // empty one.
  if (target.empty() || target.front() == '-') return false;
  return LaunchProgram("xdg-open", {"xdg-open", target}, ProgramLookup::SearchPath,
                       Completion::DoNotWait);
}

} // namespace

bool ShellExecuteAction(int operation, const Text& file) {
  // Only the open operation is served. The existence check runs before any mapping or launch.
  if (operation != SHELL_OPERATION_OPEN || !FileExists(file)) return false;
  const auto path = ToPosixPath(file);
  return path && OpenWithDesktop(*path);
}

bool OpenUrlInBrowser(const Text& url) {
  // The scheme is checked on the UTF-8 form of the address.
  const std::string address = GbkToUtf8(TextContent(url));
  if (!StartsWithIgnoringCase(address, "http://") && !StartsWithIgnoringCase(address, "https://"))
    return false;
  return OpenWithDesktop(address);
}
