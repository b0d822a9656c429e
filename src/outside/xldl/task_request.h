#pragma once
// What a task record asks for, read and checked (the record's layout is told in xldl.h).

#include <filesystem>
#include <optional>
#include <string>

struct TaskRequest {
  std::string url;      // UTF-8
  std::string referrer; // empty: none sent
  std::string cookies;  // empty: none sent
  std::filesystem::path target;
  // Beside the target: "<name>.part", shortened where that would be too long a name.
  std::filesystem::path workingFile;
};

// Nothing when the record is refused.
[[nodiscard]] std::optional<TaskRequest> ReadTaskRequest(const unsigned char* record);

// The text of a UTF-16LE field of `units` units, in UTF-8; nothing when no zero unit ends it
// inside the field or it holds a lone surrogate.
[[nodiscard]] std::optional<std::string> ReadUtf16Field(const unsigned char* field, int units);
