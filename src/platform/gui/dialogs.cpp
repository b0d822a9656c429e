/*
 * Builds the kit's modal message box and input box on the GUI thread. Each is a stack QDialog
 * holding a wrapped plain-text label, then a check box or a line edit, then a row of buttons
 * numbered from 1. The number of the pressed button is the dialog's exec result. Every widget is
 * parented to the dialog, so all of it goes when the lambda returns. The message box folds the
 * check box into the sign of its result.
 */
#include "platform/gui/dialogs.h"

#include "platform/gui/gbk_qstring.h"
#include "platform/gui/gui_thread.h"
#include "platform/gui/picture_decoder.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Button i (from 1) ends the dialog with result i; the frame's close button and Escape reject
// it, which is result 0. Enter presses the first button, or the button that has the focus.
void AddButtons(QDialog& dialog, QVBoxLayout& layout, const TextArray& captions) {
  // Without captions no row is added. Such a dialog ends only through its frame or Escape, which
  // gives 0.
  if (captions.empty()) return;
  auto* row = new QHBoxLayout;
  // The stretch before the buttons pushes them to the right end of the row.
  row->addStretch();
  for (size_t i = 0; i < captions.size(); ++i) {
    auto* button = new QPushButton(GbkToQString(captions[i]), &dialog);
    // Only the first button is the default, which is how Enter presses it when no button has the
    // focus.
    button->setDefault(i == 0);
    const int result = static_cast<int>(i) + 1;
    // The dialog is the connection's context, so the connection goes with it and the captured
    // reference is never used after the dialog ends.
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     [&dialog, result] { dialog.done(result); });
    row->addWidget(button);
  }
  layout.addLayout(row);
}

QLabel* AddText(QDialog& dialog, QVBoxLayout& layout, const Text& text) {
  auto* label =
      new QLabel(GbkToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), &dialog);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout.addWidget(label);
  return label;
}

} // namespace

int ShowMessageDialog(const MessageDialog& options, bool* checkBoxTicked) {
  int result = 0;
  RunOnGuiThread([&] {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("MessageDialog"));
    dialog.setWindowTitle(GbkToQString(options.title));
    dialog.setMinimumWidth(260);
    auto* layout = new QVBoxLayout(&dialog);
    AddText(dialog, *layout, options.message);
    QCheckBox* check = nullptr;
    if (!options.checkBox.empty()) {
      check = new QCheckBox(GbkToQString(options.checkBox), &dialog);
      check->setChecked(options.checkBoxTicked);
      layout->addWidget(check);
    }
    AddButtons(dialog, *layout, options.buttons);
    // exec returns the value given to done(): button i gives i, and a rejected dialog gives 0.
    const int pressed = dialog.exec();
    const bool ticked = check != nullptr && check->isChecked();
    if (checkBoxTicked != nullptr) *checkBoxTicked = ticked;
    // Button 2 with the box ticked gives -2. A dialog closed through its frame gives 0 even when
    // ticked, which is why the out parameter also exists.
    result = ticked ? -pressed : pressed;
  });
  return result;
}

int ShowInputDialog(const InputDialog& options, Text* typed) {
  int result = 0;
  RunOnGuiThread([&] {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("InputDialog"));
    dialog.setWindowTitle(GbkToQString(options.title));
    const QImage icon = DecodePicture(options.icon);
    // A picture that does not decode leaves the dialog's default window icon.
    if (!icon.isNull()) dialog.setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    dialog.setMinimumWidth(360);
    auto* layout = new QVBoxLayout(&dialog);
    AddText(dialog, *layout, options.prompt);
    auto* edit = new QLineEdit(GbkToQString(options.initialText), &dialog);
    // Selected, so that what the user types or pastes takes the place of the proposed text.
    edit->selectAll();
    layout->addWidget(edit);
    AddButtons(dialog, *layout, options.buttons);
    result = dialog.exec();
    // The text is handed back whatever ended the dialog, a rejected close included.
    if (typed != nullptr) *typed = QStringToGbk(edit->text());
  });
  return result;
}
