// The two functions the archive library exports. Nothing else of it is visible outside.

#include "outside/sevenzip/archive_extractor.h"
#include "outside/sevenzip/extract_command.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<sevenzip::ProgressRoutine> progressRoutine{nullptr};

} // namespace

// Keeps the routine that later extractions report their progress to; null reports to none. The
// window is not used. Gives 1.
extern "C" __attribute__((visibility("default"))) int
SevenZipSetOwnerWindowEx(std::int32_t, sevenzip::ProgressRoutine routine) {
  progressRoutine = routine;
  return 1;
}

// Runs one command line (extract_command.h). Gives 0 on success; otherwise a number of
// sevenzip::ExtractResult. The window and the output text are not used.
extern "C" __attribute__((visibility("default"))) int
SevenZip(std::int32_t, const char* commandLine, char*, std::uint32_t) {
  try {
    const std::optional<sevenzip::ExtractCommand> command =
        sevenzip::ParseExtractCommand(commandLine);
    if (!command) return static_cast<int>(sevenzip::ExtractResult::BadCommand);
    return static_cast<int>(sevenzip::Extract(*command, progressRoutine.load()));
  } catch (...) {
    // Nothing may cross back into the program but the result.
    return static_cast<int>(sevenzip::ExtractResult::WriteFailed);
  }
}
