#pragma once
// Calling a routine that the program holds as a value, which may be none.

#include <utility>

// Calls the routine with the arguments and gives its result; a null routine calls nothing and
// gives a value-initialised result (0, false, empty).
template <typename Result, typename... Parameters, typename... Arguments>
Result CallRoutinePointer(Result (*routine)(Parameters...), Arguments&&... arguments) {
  if (routine == nullptr) return Result();
  return routine(std::forward<Arguments>(arguments)...);
}
