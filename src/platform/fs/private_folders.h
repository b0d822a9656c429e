#pragma once
// The places on the POSIX side that the program's drives and folders stand for. Each call reads
// the environment again, so a test can point them elsewhere at any time.

#include <filesystem>
#include <optional>

// The folder behind drive C: $ORVANE_DATA_DIR, else $XDG_DATA_HOME/orvane/c, else
// ~/.local/share/orvane/c. It is created when missing and kept at mode 0700; nothing when it
// cannot be had as a folder of the current user.
[[nodiscard]] std::optional<std::filesystem::path> PrivateDataFolder();

// The temporary folder: $ORVANE_TEMP_DIR, else $XDG_RUNTIME_DIR/orvane, else ~/.cache/orvane/tmp,
// with the same creation and mode rules.
[[nodiscard]] std::optional<std::filesystem::path> PrivateTempFolder();

// The folder that holds the running executable.
[[nodiscard]] std::filesystem::path ExecutableFolder();
