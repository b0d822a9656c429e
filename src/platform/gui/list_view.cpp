/*
 * Report-list operations that callers may use from any thread: each hops to the GUI thread through
 * RunOnGuiThread, looks the window and its list view up afresh there, and writes its result into a
 * local that the caller returns once the call ends.
 */
#include "platform/gui/list_view.h"

#include "platform/gui/gbk_qstring.h"
#include "platform/gui/gui_thread.h"
#include "platform/gui/runtime_window.h"
#include "platform/gui/window_registry.h"

#include <QTreeWidget>

namespace {

QTreeWidget* FindList(ControlRef list) {
  RuntimeWindow* window = FindRuntimeWindow(list.window);
  return window == nullptr ? nullptr : window->ListView(list.control);
}

// Only the column is checked here; topLevelItem gives null for a row outside 0 to the row count
// minus one, which callers treat as missing.
QTreeWidgetItem* FindCell(QTreeWidget* list, int row, int column) {
  if (list == nullptr || column < 0 || column >= list->columnCount()) return nullptr;
  return list->topLevelItem(row);
}

} // namespace

int ListAppendRow(ControlRef list, const Text& firstCell) {
  // Stays -1 when the window or list is gone, or when RunOnGuiThread returns without running the
  // work.
  int row = -1;
  RunOnGuiThread([&] {
    if (QTreeWidget* view = FindList(list)) {
      auto* item = new QTreeWidgetItem(view);
      item->setText(0, GbkToQString(firstCell));
      row = view->topLevelItemCount() - 1;
    }
  });
  return row;
}

void ListSetCell(ControlRef list, int row, int column, const Text& text) {
  RunOnGuiThread([&] {
    if (QTreeWidgetItem* item = FindCell(FindList(list), row, column))
      item->setText(column, GbkToQString(text));
  });
}

Text ListGetCell(ControlRef list, int row, int column) {
  Text text;
  RunOnGuiThread([&] {
    if (QTreeWidgetItem* item = FindCell(FindList(list), row, column))
      text = QStringToGbk(item->text(column));
  });
  return text;
}

void ListDeleteAll(ControlRef list) {
  RunOnGuiThread([&] {
    if (QTreeWidget* view = FindList(list)) view->clear();
  });
}
