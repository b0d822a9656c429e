/*
 * Inserts and removes items of a drop-down list found by window and control name. The Qt work runs
 * on the GUI thread, and the kit's positions from 1 are turned into Qt's indexes from 0.
 */
#include "platform/gui/combobox_ex.h"

#include "platform/gui/gbk_qstring.h"
#include "platform/gui/gui_thread.h"
#include "platform/gui/runtime_window.h"
#include "platform/gui/window_registry.h"

#include <QComboBox>

namespace {

QComboBox* FindCombo(ControlRef combo) {
  RuntimeWindow* window = FindRuntimeWindow(combo.window);
  // A window name that no runtime window has gives null.
  return window == nullptr ? nullptr : window->Combobox(combo.control);
}

} // namespace

int ComboInsertItem(ControlRef combo, const Text& text, int position) {
  int inserted = 0;
  RunOnGuiThread([&] {
    QComboBox* box = FindCombo(combo);
    if (box == nullptr) return;
    // With 4 items, position 2 inserts at index 1 and returns 2. Position 4 lies outside 1 to 3,
    // so it appends at index 4 and returns 5; positions 0 and below append too.
    const int index = position >= 1 && position <= box->count() - 1 ? position - 1 : box->count();
    box->insertItem(index, GbkToQString(text));
    inserted = index + 1;
  });
  return inserted;
}

void ComboDeleteItem(ControlRef combo, int position) {
  RunOnGuiThread([&] {
    QComboBox* box = FindCombo(combo);
    // Position 1 to count maps to index 0 to count - 1; any other position leaves the list
    // unchanged.
    if (box != nullptr && position >= 1 && position <= box->count()) box->removeItem(position - 1);
  });
}
