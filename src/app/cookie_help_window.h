#pragma once
// The window that shows how to copy the SESSDATA cookie out of a browser. It is opened modally.

#include "platform/gui/window_definition.h"

namespace cookie_help_window {

inline constexpr const char* kWindow = "CookieHelpWindow";
inline constexpr const char* kSteps = "编辑框1";
inline constexpr const char* kPicture = "图片框1";
inline constexpr const char* kOtherBrowserButton = "按钮1";
inline constexpr const char* kFrame = "窗口EX1";

WindowDefinition Definition();

// Handlers; all run on the window's thread.
void HelpWindowCreated();
void HelpWindowResized();
void OtherBrowserClicked();

} // namespace cookie_help_window
