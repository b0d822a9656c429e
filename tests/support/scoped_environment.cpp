/*
 * Each Set or Unset first records the variable's current value or its absence, and the destructor
 * puts those records back.
 */
#include "support/scoped_environment.h"

#include <cstdlib>
#include <ranges>

namespace testing_support {

ScopedEnvironment::~ScopedEnvironment() {
  // Newest first, so a variable changed twice ends with the value it had before the first change.
  for (const auto& [name, value] : std::views::reverse(saved_)) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
  Remember(name);
  setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
  Remember(name);
  unsetenv(name.c_str());
}

void ScopedEnvironment::Remember(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

} // namespace testing_support
