#pragma once
// The report-style list view: rows and columns count from 0.

#include "platform/gui/control_ref.h"
#include "platform/kernel/text_types.h"

// Appends a row with its first cell; gives the new row's index, -1 when `list` is no list view.
int ListAppendRow(ControlRef list, const Text& firstCell);
// A missing row or column is left alone.
void ListSetCell(ControlRef list, int row, int column, const Text& text);
// "" for a missing row or column.
Text ListGetCell(ControlRef list, int row, int column);
// Removes every row; the columns stay.
void ListDeleteAll(ControlRef list);
