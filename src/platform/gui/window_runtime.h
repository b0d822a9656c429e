#pragma once
// The window runtime: start-up, windows from their definitions, the message loop, and control
// properties by number. Every function may be called from any thread; work on windows always
// runs on the GUI thread, and the call returns when it is done.

#include "platform/gui/control_ref.h"
#include "platform/gui/property_value.h"
#include "platform/gui/window_definition.h"

// Creates the application object (once), with Qt's own texts in the user's language, the fonts,
// and the fault handling: memory that cannot be had ends the program with the runtime's error
// box. Without a display the program says so and ends with exit code 1. From then on the calling
// thread handles its window events while it waits for a thread message (thread_messages.h).
void RuntimeStartup();

// The routine runs once the program returns after its message loop has ended; not after a
// fatal fault.
void RegisterExitRoutine(void (*routine)());

// Creates and shows the window, raising its created event before it returns. A window that
// cannot be built ends the program with "载入启动窗口失败".
void LoadStartWindow(const WindowDefinition& window);

// Creates and shows the window. Modal: returns only after it has been closed, handling events
// meanwhile. False when the window cannot be built or is already open.
bool LoadWindow(const WindowDefinition& window, bool modal);

// Handles events until the last window is gone.
void RunMessageLoop();

// Whether the window of that name is open: false once it has been closed.
bool IsWindowOpen(std::string_view window);

// An unknown control or a number that the control does not have reads as false and is not set.
PropertyValue GetControlProperty(ControlRef control, int number);
void SetControlProperty(ControlRef control, int number, const PropertyValue& value);

inline Text GetControlText(ControlRef control, int number) {
  return AsText(GetControlProperty(control, number));
}
inline Bytes GetControlBytes(ControlRef control, int number) {
  return AsBytes(GetControlProperty(control, number));
}
inline std::int32_t GetControlInt(ControlRef control, int number) {
  return AsInt(GetControlProperty(control, number));
}

// Shows the menu's items as a pop-up at the mouse position moved 3 pixels right and down; the
// item's selected event follows when the user picks one.
void PopupMenu(ControlRef menu);

// Shows the save dialog preset with the common dialog's file name (property 10) and filter. True
// when the user chose a file, whose full path is then property 10; after a cancel it is false and
// property 10 keeps the preset name.
bool OpenFileDialog(ControlRef dialog);
