#pragma once
// Items of the kit's drop-down list, counted from 1.

#include "platform/gui/control_ref.h"
#include "platform/kernel/text_types.h"

// Inserts before the item at `position`; a position outside 1 to count - 1 appends. Gives the
// new item's position, 0 when `combo` is no drop-down list.
int ComboInsertItem(ControlRef combo, const Text& text, int position);
// Removes the item at `position`, the later ones move up; outside 1 to count nothing happens.
void ComboDeleteItem(ControlRef combo, int position);
