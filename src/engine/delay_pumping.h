#pragma once
// A wait that goes on handling the calling thread's messages: a short-lived timer thread sleeps
// for the time and then posts a registered message to the waiting thread, whose loop ends when it
// takes that message out.
//
// Each delay ends only on its own timer's message (its wParam carries the delay's serial number):
// a message of a delay that ended early is dropped when it comes, and one meant for an outer
// delay of the same thread, taken by a delay nested in a handler, is posted again when the inner
// one ends. A WM_CLOSE or WM_QUIT at the head of the queue ends the delay at once and stays
// queued; one taken out during the wait is posted again with wParam and lParam 0, so that the
// thread's own message loop gets it.

#include "engine/delay_state.h"
#include "platform/kernel/windows_types.h"

#include <cstdint>

// Waits about `milliseconds` on the calling thread while its messages are handled; several
// threads may wait at once. Writes its values into the record that DelayState holds, which must
// exist.
void DelayPumping(std::int32_t milliseconds);

// What the timer thread is given, its own to free: a copy of the record as the delay set it, and
// the delay's serial number.
struct DelayTimerOrder {
  DelayRecord record;
  std::uintptr_t serial = 0;
};

// The timer thread's routine; its parameter is a DelayTimerOrder, which it frees.
DWORD DelayTimerThread(LPVOID parameter);

// Sleeps for the record's time, then posts the record's message with the serial to its thread.
void DelayTimerWork(const DelayTimerOrder& order);
