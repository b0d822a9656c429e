#pragma once
// Runs work on the GUI thread and returns when it is done. Worker threads reach windows only
// through this; on the GUI thread itself the work runs at once.
#ifndef ORVANE_PLATFORM_GUI_INTERNAL
#error only platform/gui should include this header.
#endif

#include <functional>

//
// A worker that has been asked to stop is not served: its work does not run once the stop is
// asked for, unless it has already begun, and the worker does not wait for it.
void RunOnGuiThread(const std::function<void()>& work);

// Lets workers that wait for the GUI thread look again whether they have been asked to stop.
void ReleaseStoppedGuiThreadCallers();

// Called on the GUI thread when its message loop has ended for good: calls that are waiting are
// released without running, and later calls return at once, so that workers that outlive the
// windows never wait for a loop that will not run again.
void CloseGuiThreadCalls();
