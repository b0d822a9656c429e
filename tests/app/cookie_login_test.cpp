// The cookie input box behind the account box's member label: what it shows, what each of its
// buttons does with the typed cookie, and the help window it can open instead.

#include "app/app_state.h"
#include "app/cookie_help_window.h"
#include "app/main_window.h"
#include "app_window_test.h"
#include "login_test_support.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using namespace login_test;
using namespace main_window;
using testing_support::AnswerNextModal;
using testing_support::ServiceFault;
using testing_support::ServiceHost;
using testing_support::WaitUntil;

// Builds on the main-window fixture, whose SetUp returns only after the start's account query has
// reached the double. From then on, account queries are answered.
class CookieLogin : public app_test::MainWindowTest {
protected:
  void SetUp() override {
    app_test::MainWindowTest::SetUp();
    // The query of the window's start still waits; the ones the input starts are answered.
    service_.SetFault(ServiceHost::Api, "/x/space/myinfo", ServiceFault::None);
    // With this account on the double, an accepted cookie makes the member label show 非会员.
    service_.AddAccount(NonMember());
  }
};

TEST_F(CookieLogin, TheInputBoxAsksForTheCookie) {
  QString title, prompt, text;
  QStringList buttons;
  bool hasIcon = false;
  // Records what the box shows and then closes it. Click returns only once the modal box has
  // ended.
  AnswerNextModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    prompt = dialog->findChild<QLabel*>()->text();
    text = dialog->findChild<QLineEdit*>()->text();
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) buttons << button->text();
    hasIcon = !dialog->windowIcon().isNull();
    dialog->close();
  });
  Click(kMemberState);
  EXPECT_EQ(title, QStringLiteral("COOKIES方法登陆:"));
  EXPECT_EQ(prompt, QStringLiteral("COOKIES(只需要SESSDATA):"));
  EXPECT_EQ(text, QStringLiteral("SESSDATA=\"\""));
  // The order matters: other tests pick buttons by position, with 0 for 确定, 1 for 取消 and 2 for the
  // help button.
  EXPECT_EQ(buttons, (QStringList{"确定", "取消", "如何提取cookies"}));
  EXPECT_TRUE(hasIcon);
}

// A bare value gets the SESSDATA= prefix and loses its surrounding blanks, so " p%2C2\t" becomes
// "SESSDATA=p%2C2". A confirmed empty box still sends a query, but the label goes back to the
// login prompt.
TEST_F(CookieLogin, EachAnswerDoesItsPart) {
  const struct {
    const char* name;
    QString typed;
    int button; // from 1; 0 closes the box with its frame
    Text cookieAfter;
    bool queries;
    Text memberState;
  } cases[] = {
      {"confirmed, empty", "", 1, "", true, "点我COOKIES方式登陆"_gbk},
      {"confirmed, a cookie", "SESSDATA=p%2C2", 1, "SESSDATA=p%2C2", true, "非会员"_gbk},
      // The help window tells the user to copy the value alone.
      {"confirmed, the value", "p%2C2", 1, "SESSDATA=p%2C2", true, "非会员"_gbk},
      {"confirmed, the value between blanks", " p%2C2\t", 1, "SESSDATA=p%2C2", true, "非会员"_gbk},
      {"confirmed, a cookie line", "buvid3=b1; SESSDATA=p%2C2; bili_jct=j1", 1,
       "buvid3=b1; SESSDATA=p%2C2; bili_jct=j1", true, "非会员"_gbk},
      {"cancelled", "SESSDATA=other", 2, "SESSDATA=before", false, ""},
      {"closed", "SESSDATA=other", 0, "SESSDATA=before", false, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Globals().Set(AppText::SessionCookie, "SESSDATA=before");
    // Resets the cookie, and sets the label to a text that no case expects, so any change seen
    // below comes from this case alone.
    SetControlProperty(MainWindowControl(kMemberState), property::kText, "透明标签"_gbk);
    // Takes the count of earlier queries, so the check below is relative: each accepted box adds
    // exactly one query.
    const auto queriesBefore = AccountRequestCookies(service_).size();
    AnswerNextModal([&](QWidget* dialog) {
      dialog->findChild<QLineEdit*>()->setText(test.typed);
      if (test.button == 0) dialog->close();
      else dialog->findChildren<QPushButton*>()[test.button - 1]->click();
    });
    Click(kMemberState);
    EXPECT_EQ(Globals().Get(AppText::SessionCookie), test.cookieAfter);
    if (test.queries) {
      ASSERT_TRUE(WaitUntil([&] {
        return GetControlText(MainWindowControl(kMemberState), property::kText) == test.memberState;
      }));
      const auto cookies = AccountRequestCookies(service_);
      ASSERT_EQ(cookies.size(), queriesBefore + 1);
      // The last query carried the cookie exactly as it was stored after the box.
      EXPECT_EQ(cookies.back(), test.cookieAfter);
    } else {
      // A case with no query has no label change to wait for, so a fixed wait gives any stray
      // query time to reach the double.
      QTest::qWait(100);
      EXPECT_EQ(AccountRequestCookies(service_).size(), queriesBefore);
    }
  }
}

// Keys go where the user's keys go: to the widget that has the focus in the active box.
void TypeIntoTheBox(QWidget* box, const std::function<void(QWidget*)>& keys) {
  // Waits until the box is active, so that focusWidget is the box's own field and not a widget of
  // the main window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(box));
  keys(QApplication::focusWidget());
  // Keys that do nothing would leave the box, and so the test, waiting.
  if (box->isVisible()) box->close();
}

// Each expected cookie equals the typed or pasted text alone. That holds only if the proposed
// SESSDATA="" is replaced, not added to.
TEST_F(CookieLogin, WhatIsTypedOrPastedTakesThePlaceOfTheProposedText) {
  const QString cookie = QStringLiteral("SESSDATA=p%2C2");
  const struct {
    const char* name;
    std::function<void(QWidget*)> keys;
    Text cookieAfter;
  } cases[] = {
      {"typed, then 确定",
       [&](QWidget* focus) {
         QTest::keyClicks(focus, cookie);
         focus->window()->findChildren<QPushButton*>().front()->click();
       },
       "SESSDATA=p%2C2"},
      {"pasted, then Enter",
       [&](QWidget* focus) {
         QApplication::clipboard()->setText(cookie);
         // Ctrl+V pastes from the clipboard set just above, and Return accepts the box without
         // clicking a button.
         QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
         QTest::keyClick(focus, Qt::Key_Return);
       },
       "SESSDATA=p%2C2"},
      {"typed, then Escape",
       [&](QWidget* focus) {
         QTest::keyClicks(focus, cookie);
         QTest::keyClick(focus, Qt::Key_Escape);
       },
       "SESSDATA=before"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Globals().Set(AppText::SessionCookie, "SESSDATA=before");
    SetControlProperty(MainWindowControl(kMemberState), property::kText, "透明标签"_gbk);
    AnswerNextModal([&](QWidget* box) { TypeIntoTheBox(box, test.keys); });
    Click(kMemberState);
    EXPECT_EQ(Globals().Get(AppText::SessionCookie), test.cookieAfter);
    // Only an accepted cookie starts a query whose answer changes the label.
    if (test.cookieAfter != "SESSDATA=before") {
      EXPECT_TRUE(WaitUntil([] {
        return GetControlText(MainWindowControl(kMemberState), property::kText) == "非会员"_gbk;
      }));
    }
  }
}

// Counts the input boxes shown while it lives, and closes every one after the first.
class InputBoxCounter : public QObject {
public:
  // A filter on the whole application sees the Show event of every widget, including modal boxes.
  InputBoxCounter() { qApp->installEventFilter(this); }
  ~InputBoxCounter() override { qApp->removeEventFilter(this); }
  int shown = 0;

protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // Matches the boxes by object name. The close is queued so it runs after the Show event has
    // been handled, and a second box then ends at once instead of blocking the test.
    if (event->type() == QEvent::Show && object->objectName() == QStringLiteral("InputDialog")) {
      if (++shown > 1)
        QMetaObject::invokeMethod(
            object, [object] { static_cast<QWidget*>(object)->close(); }, Qt::QueuedConnection);
    }
    // Returns false, so every event still reaches its widget.
    return false;
  }
};

// The inner answer is registered inside the outer one, so it answers the next modal after the
// input box: the help window opened by button 2. The test then checks three things: no second
// input box appears once help closes, no modal is left open, and the cookie is unchanged.
TEST_F(CookieLogin, TheHelpButtonOpensTheHelpWindowModallyAndNothingAfterIt) {
  InputBoxCounter inputBoxes;
  bool helpWasModal = false;
  AnswerNextModal([&](QWidget* dialog) {
    AnswerNextModal([&](QWidget* help) {
      helpWasModal = help->objectName() == cookie_help_window::kWindow && help->isModal();
      help->close();
    });
    dialog->findChildren<QPushButton*>()[2]->click();
  });
  const Text cookie = Globals().Get(AppText::SessionCookie);
  Click(kMemberState);
  EXPECT_TRUE(helpWasModal);
  EXPECT_EQ(inputBoxes.shown, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Globals().Get(AppText::SessionCookie), cookie);
}

} // namespace
