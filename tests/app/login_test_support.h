#pragma once
// What the tests of the QR login, the cookie login and the account query share: the accounts the
// double knows, clicks on the main window, and answers to the dialogs the flows show.

#include "platform/gui/control_ref.h"
#include "platform/kernel/text_types.h"
#include "support/service_double.h"

#include <QString>
#include <QStringList>

#include <string>

namespace login_test {

// A paying member, an account without membership, and the account of the cookies that a
// confirmed QR login sets by default.
testing_support::ServiceAccount Member();
testing_support::ServiceAccount NonMember();
testing_support::ServiceAccount QrAccount();
// "SESSDATA=" and the account's value, as a cookie text.
Text CookieOf(const testing_support::ServiceAccount& account);

ControlRef MainWindowControl(const char* name);
void Click(const char* control);
bool PanelVisible();
Bytes QrPicture();

// What a message box showed.
struct ShownDialog {
  QString title;
  QString message;
  QStringList buttons;
};

// Answers the next message box with its first button, and tells what it showed.
void PressFirstButtonOfNextDialog(ShownDialog& shown);

// The key of the login URL that the double issued as the n-th (from 0).
std::string IssuedKey(const testing_support::ServiceDouble& service, std::size_t n);
// How many polls for this key reached the double.
int PollsFor(const testing_support::ServiceDouble& service, const std::string& key);

// The account requests that reached the double, each as the Cookie line it carried ("" without).
std::vector<std::string> AccountRequestCookies(const testing_support::ServiceDouble& service);

// The texts of the quality selector's items, in order.
QStringList QualityItems();

} // namespace login_test
