#include "platform/gui/window_runtime.h"

#include "support/modal_answer.h"
#include "support/scoped_environment.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Prints the input box's first menu item, the save dialog's title and buttons and the type it
// shows for a folder, as the user sees them, on one line.
void PrintQtTexts() {
  QLineEdit edit;
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  const QString undo = menu->actions().constFirst()->text().section(QLatin1Char('\t'), 0, 0);
  QString title, save, cancel, folderType;
  testing_support::AnswerNextModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    save = buttons->button(QDialogButtonBox::Save)->text();
    cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    auto* files = qobject_cast<QFileDialog*>(dialog);
    folderType = files->iconProvider()->type(QFileInfo(QDir::currentPath()));
    files->reject();
  });
  OpenFileDialog({test_window::kName, "dialog"});
  std::fprintf(stderr, "[%s|%s|%s|%s|%s]\n", qPrintable(undo), qPrintable(title), qPrintable(save),
               qPrintable(cancel), qPrintable(folderType));
}

TEST(QtTranslations, QtsOwnTextsFollowTheUsersLocale) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* locale;
    const char* texts;
  } cases[] = {{"zh_CN.UTF-8", "\\[撤消\\(&U\\)\\|另存为\\|保存\\(&S\\)\\|取消\\|文件夹\\]"},
               {"C.UTF-8", "\\[&Undo\\|Save As\\|&Save\\|Cancel\\|Folder\\]"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.locale);
    testing_support::ScopedEnvironment environment;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) environment.Unset(name);
    environment.Set("LANG", test.locale);
    // In a process of its own: Qt reads the locale once, when the application starts.
    EXPECT_EXIT(
        {
          RuntimeStartup();
          if (!LoadWindow(test_window::Definition(), false)) std::exit(1);
          PrintQtTexts();
          std::exit(0);
        },
        testing::ExitedWithCode(0), test.texts);
  }
}

} // namespace
