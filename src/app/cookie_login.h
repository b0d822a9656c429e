#pragma once
// The cookie login: the user pastes the session cookie into an input box, or opens the window
// that shows how to copy it out of a browser.

// Handler of a left button press on the account box's member label; runs on the window's thread.
void AccountLabelPressed();
void PromptCookieLogin();
