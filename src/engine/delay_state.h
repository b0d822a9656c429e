#pragma once
// The record of the message-pumping delay: one for the whole run, created at the start and freed
// by the end routine.

#include <cstdint>

struct DelayRecord {
  std::int32_t Milliseconds = 0;
  std::int32_t ThreadId = 0;
  std::int32_t MessageId = 0;
};

// Null before CreateDelayState and after FreeDelayState.
extern DelayRecord* DelayState;

void CreateDelayState();
// Frees the extraction's root replacement text, then the record.
void FreeDelayState();
