/*
 * Builds the accounts, cookies and control lookups that the login tests share, and reads back what
 * the service double recorded. Each account carries a small one-colour PNG as its face, so the
 * three faces differ and a test can compare the face control's bytes with the account's. The
 * dialog helper registers its handler before the dialog appears. It records the dialog's title,
 * label text and button captions, then clicks the first button, or closes a dialog that has no
 * buttons.
 */
#include "login_test_support.h"

#include "app/main_window.h"
#include "app_window_test.h"
#include "platform/gui/window_runtime.h"
#include "support/modal_answer.h"
#include "support/sample_pictures.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace login_test {

using testing_support::ServiceAccount;
using testing_support::ServiceHost;

namespace {

std::string PictureOf(QRgb colour) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(colour);
  // Fixed, so that the bytes do not depend on whether a screen was known when they were made.
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  const Bytes png = sample_pictures::Encode(image, "PNG");
  return std::string(png.begin(), png.end());
}

} // namespace

ServiceAccount Member() { return {"m%2C1", "会员甲", true, PictureOf(qRgb(200, 40, 40))}; }
ServiceAccount NonMember() { return {"p%2C2", "普通乙", false, PictureOf(qRgb(40, 40, 200))}; }
ServiceAccount QrAccount() {
  return {"08644b47%2C1598869197%2C8508f%2A72", "扫码丙", false, PictureOf(qRgb(40, 160, 40))};
}

// The sessdata goes in as stored, still percent-encoded; QrAccount gives
// SESSDATA=08644b47%2C1598869197%2C8508f%2A72.
Text CookieOf(const ServiceAccount& account) { return "SESSDATA=" + account.sessdata; }

ControlRef MainWindowControl(const char* name) { return {main_window::kWindow, name}; }

void Click(const char* control) {
  QTest::mouseClick(app_test::Find<QWidget>(main_window::kWindow, control), Qt::LeftButton);
}

bool PanelVisible() {
  // True only when the picture, the button and the heading are all visible; once one is hidden,
  // the rest are not queried.
  bool all = true;
  for (const char* control :
       {main_window::kQrPicture, main_window::kQrButton, main_window::kQrHeading})
    all = all && AsBool(GetControlProperty(MainWindowControl(control), property::kVisible));
  return all;
}

Bytes QrPicture() {
  return GetControlBytes(MainWindowControl(main_window::kQrPicture), property::kContent);
}

void PressFirstButtonOfNextDialog(ShownDialog& shown) {
  testing_support::AnswerNextModal([&shown](QWidget* dialog) {
    shown.title = dialog->windowTitle();
    if (auto* label = dialog->findChild<QLabel*>()) shown.message = label->text();
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) shown.buttons << button->text();
    if (buttons.isEmpty()) dialog->close();
    else buttons.front()->click();
  });
}

std::string IssuedKey(const testing_support::ServiceDouble& service, std::size_t n) {
  const auto urls = service.IssuedLoginUrls();
  if (n >= urls.size()) return {};
  // Takes the text after the first oauthKey= in the n-th issued URL; an n past the end gives an
  // empty string.
  return urls[n].substr(urls[n].find("oauthKey=") + 9);
}

int PollsFor(const testing_support::ServiceDouble& service, const std::string& key) {
  int polls = 0;
  for (const auto& request : service.Requests(ServiceHost::Login))
    if (request.target == "/qrcode/getLoginInfo" && request.body == "oauthKey=" + key) ++polls;
  return polls;
}

std::vector<std::string> AccountRequestCookies(const testing_support::ServiceDouble& service) {
  std::vector<std::string> cookies;
  for (const auto& request : service.Requests(ServiceHost::Api))
    if (request.target == "/x/space/myinfo") cookies.push_back(request.HeaderValue("Cookie"));
  return cookies;
}

QStringList QualityItems() {
  auto* combo = app_test::Find<QComboBox>(main_window::kWindow, main_window::kQuality);
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

} // namespace login_test
