/*
 * Creates and frees the one delay record; freeing also empties the extraction's root replacement.
 */
#include "engine/delay_state.h"

#include "engine/archive_extraction.h"

DelayRecord* DelayState = nullptr;

void CreateDelayState() { DelayState = new DelayRecord{}; }

void FreeDelayState() {
  ExtractRootReplacement = Text();
  delete DelayState;
  DelayState = nullptr;
}
