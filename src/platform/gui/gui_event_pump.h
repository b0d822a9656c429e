#pragma once
// The GUI thread's window events are served while it waits for a thread message
// (thread_messages.h), so that windows repaint, timers fire and input is handled during such a
// wait.
#ifndef ORVANE_PLATFORM_GUI_INTERNAL
#error only platform/gui should include this header.
#endif

// Called on the GUI thread once the application object exists.
void PumpGuiEventsWhileWaitingForMessages();
