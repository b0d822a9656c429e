/*
 * Keeps up to eight source texts with their bytecode in one mutex-guarded deque, newest at the
 * front, for lookup by exact text. Texts under kShortestKeptProgram are neither looked up nor
 * stored, and both functions return before taking the lock.
 */
#include "platform/objects/compiled_programs.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace {

constexpr std::size_t kKeptPrograms = 8;

struct CompiledProgram {
  std::string source;
  std::string bytecode;
};

std::mutex guard;
std::deque<CompiledProgram> programs; // newest first

} // namespace

std::optional<std::string> FindCompiledProgram(const std::string& source) {
  if (source.size() < kShortestKeptProgram) return std::nullopt;
  const std::lock_guard lock(guard);
  const auto found = std::ranges::find(programs, source, &CompiledProgram::source);
  if (found == programs.end()) return std::nullopt;
  return found->bytecode;
}

void KeepCompiledProgram(const std::string& source, std::string bytecode) {
  if (source.size() < kShortestKeptProgram) return;
  const std::lock_guard lock(guard);
  // A text already kept is not stored again, and a lookup does not move it forward, so the order
  // stays that of first insertion.
  if (std::ranges::find(programs, source, &CompiledProgram::source) != programs.end()) return;
  programs.push_front({source, std::move(bytecode)});
  if (programs.size() > kKeptPrograms) programs.pop_back();
}
