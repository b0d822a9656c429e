/*
 * Holds one heap DelayRecord between CreateDelayState and FreeDelayState; null otherwise.
 */
#include "app/delay_state.h"

DelayRecord* DelayState = nullptr;

void CreateDelayState() { DelayState = new DelayRecord{}; }

void FreeDelayState() {
  delete DelayState;
  DelayState = nullptr;
}
