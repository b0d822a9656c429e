#pragma once
// Answers the next modal dialog or pop-up menu from inside the event loop that shows it, so that
// GUI tests can drive code that waits for the user.

#include <QWidget>

#include <functional>

namespace testing_support {

// Calls `answer` with the first modal window (dialog) that appears within a few seconds.
void AnswerNextModal(std::function<void(QWidget*)> answer);

// Handles events until `done` gives true or about five seconds have passed; gives `done()`.
bool WaitUntil(const std::function<bool()>& done);

} // namespace testing_support
