/*
 * Drives the message and input dialogs through the user's own actions and checks the values they
 * return. Each test registers an answer with AnswerNextModal before making the blocking call; the
 * answer receives the dialog widget, acts on it through Give or directly, and the call then
 * returns. RuntimeStartup runs first in each test. The cases cover buttons, a check box that
 * negates the result, frame closes and keys, a call from a worker thread that must still open the
 * dialog on the GUI thread, and the text typed into an input dialog.
 */
#include "platform/gui/dialogs.h"

#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using testing_support::AnswerNextModal;
using testing_support::WaitUntil;

// Finds a push button by the caption it shows; gives nullptr when no button has that caption.
QPushButton* Button(QWidget* dialog, const QString& caption) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text() == caption) return button;
  return nullptr;
}

// The three button answers are 0, 1 and 2 in order, which Give uses directly as indexes into the
// dialog's push buttons.
enum class Answer { Button1, Button2, Button3, FrameClose, Escape, Enter, TabThenEnter };

// Keys go where the user's keys go: to the widget that has the focus in the active dialog.
void PressKey(QWidget* dialog, Qt::Key key) {
  // The dialog must be the active window first; otherwise the focus widget could belong to another
  // window and the key would miss the dialog.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  QTest::keyClick(QApplication::focusWidget(), key);
}

void Give(QWidget* dialog, Answer answer, bool tick) {
  // The tick comes before the answer, as a user ticks and then presses; findChild assumes the
  // dialog has a check box when tick is set.
  if (tick) dialog->findChild<QCheckBox*>()->setChecked(true);
  switch (answer) {
  case Answer::Button1:
  case Answer::Button2:
  case Answer::Button3: {
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    // Button2 has value 1, so it clicks the second push button found; this relies on the buttons
    // being found in the order they were given.
    QTest::mouseClick(buttons.at(static_cast<int>(answer)), Qt::LeftButton);
    break;
  }
  case Answer::FrameClose:
    dialog->close();
    break;
  case Answer::Escape:
    // Escape goes to the dialog itself rather than to the focus widget; its expected result is 0,
    // the same as a frame close.
    QTest::keyClick(dialog, Qt::Key_Escape);
    break;
  case Answer::Enter:
    PressKey(dialog, Qt::Key_Return);
    break;
  case Answer::TabThenEnter:
    PressKey(dialog, Qt::Key_Tab);
    PressKey(dialog, Qt::Key_Return);
    break;
  }
  // A key that does nothing would leave the dialog, and so the test, waiting.
  if (dialog->isVisible()) dialog->close();
}

TEST(ShowMessageDialog, ResultIsTheButtonNegatedWhenTickedAndZeroOnClose) {
  RuntimeStartup();
  struct Case {
    const char* what;
    TextArray buttons;
    Text checkBox;
    bool ticked;
    Answer answer;
    bool tickBeforeAnswer;
    int expected;
  };
  const TextArray two = {"是"_gbk, "否"_gbk};
  const TextArray three = {"一"_gbk, "二"_gbk, "三"_gbk};
  // Button n gives n, negated to -n when the box is ticked at close: ticked by the user and button
  // 3 gives -3. A frame close and Escape give 0; Enter presses the first button and Tab then Enter
  // the second.
  const Case cases[] = {
      {"second of two", two, "", false, Answer::Button2, false, 2},
      {"first of three", three, "", false, Answer::Button1, false, 1},
      {"ticked at first, pressed 1", two, "打开下载目录"_gbk, true, Answer::Button1, false, -1},
      {"ticked by the user, pressed 3", three, "记住"_gbk, false, Answer::Button3, true, -3},
      {"left unticked, pressed 2", two, "记住"_gbk, false, Answer::Button2, false, 2},
      {"frame close with buttons", two, "", false, Answer::FrameClose, false, 0},
      {"frame close, ticked, no buttons",
       {},
       "打开下载目录"_gbk,
       true,
       Answer::FrameClose,
       false,
       0},
      {"frame close, no buttons", {}, "", false, Answer::FrameClose, false, 0},
      {"Escape", three, "", false, Answer::Escape, false, 0},
      {"Enter", three, "", false, Answer::Enter, false, 1},
      {"Enter on the button that has the focus", three, "", false, Answer::TabThenEnter, false, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    AnswerNextModal([&](QWidget* dialog) { Give(dialog, test.answer, test.tickBeforeAnswer); });
    // Starts as the opposite of the initial tick, so the check below proves ShowMessageDialog
    // wrote the state back rather than leaving the start value.
    bool tickedAtClose = !test.ticked;
    EXPECT_EQ(ShowMessageDialog({.title = "提示 :"_gbk,
                                 .message = "消息"_gbk,
                                 .buttons = test.buttons,
                                 .checkBox = test.checkBox,
                                 .checkBoxTicked = test.ticked},
                                &tickedAtClose),
              test.expected);
    // A box without buttons gives 0 either way; the check box's state tells the two apart.
    EXPECT_EQ(tickedAtClose, !test.checkBox.empty() && (test.ticked || test.tickBeforeAnswer));
  }
}

TEST(ShowMessageDialog, ShowsTitleMessageAndCaptions) {
  RuntimeStartup();
  QString title, message;
  QStringList captions;
  AnswerNextModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    message = dialog->findChild<QLabel*>()->text();
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) captions << button->text();
    dialog->close();
  });
  ShowMessageDialog(
      {.title = "恭喜！"_gbk, .message = "复制成功！ :"_gbk, .buttons = {"好的"_gbk}});
  EXPECT_EQ(title, QStringLiteral("恭喜！"));
  EXPECT_EQ(message, QStringLiteral("复制成功！ :"));
  EXPECT_EQ(captions, QStringList{QStringLiteral("好的")});
}

TEST(ShowMessageDialog, FromAWorkerOpensOnTheGuiThreadAndTheWorkerWaits) {
  RuntimeStartup();
  std::atomic<int> result = 99;
  AnswerNextModal([](QWidget* dialog) {
    // The answer runs where the dialog lives, and that must be the application's thread even
    // though a worker asked for the dialog.
    EXPECT_EQ(dialog->thread(), QApplication::instance()->thread());
    QTest::mouseClick(Button(dialog, QStringLiteral("好的")), Qt::LeftButton);
  });
  std::thread worker(
      [&] { result = ShowMessageDialog({.title = "提示 :"_gbk, .buttons = {"好的"_gbk}}); });
  // 99 is not a value this dialog returns, so a change means the worker's call has come back.
  EXPECT_TRUE(WaitUntil([&] { return result.load() != 99; }));
  worker.join();
  EXPECT_EQ(result.load(), 1);
}

TEST(ShowInputDialog, GivesTheButtonAndTheTypedText) {
  RuntimeStartup();
  struct Case {
    const char* what;
    Answer answer;
    int expected;
  };
  const Case cases[] = {{"确定", Answer::Button1, 1},
                        {"third button", Answer::Button3, 3},
                        {"frame close", Answer::FrameClose, 0},
                        {"Enter in the text", Answer::Enter, 1}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    QString prompt, initial;
    AnswerNextModal([&](QWidget* dialog) {
      prompt = dialog->findChild<QLabel*>()->text();
      auto* edit = dialog->findChild<QLineEdit*>();
      initial = edit->text();
      // The text is replaced so that the typed value checked below comes from the edit at close,
      // not from initialText.
      edit->setText(QStringLiteral("SESSDATA=新值"));
      Give(dialog, test.answer, false);
    });
    Text typed;
    EXPECT_EQ(ShowInputDialog({.title = "COOKIES方法登陆:"_gbk,
                               .prompt = "COOKIES(只需要SESSDATA):"_gbk,
                               .buttons = {"确定"_gbk, "取消"_gbk, "如何提取cookies"_gbk},
                               .initialText = "SESSDATA=\"\""_gbk},
                              &typed),
              test.expected);
    EXPECT_EQ(prompt, QStringLiteral("COOKIES(只需要SESSDATA):"));
    EXPECT_EQ(initial, QStringLiteral("SESSDATA=\"\""));
    // Each answer, a frame close included, hands back the edited text.
    EXPECT_EQ(typed, "SESSDATA=新值"_gbk);
  }
}

} // namespace
