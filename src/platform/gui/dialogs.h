#pragma once
// The kit's message box and input box. Both are modal and wait until they are closed; called
// from a worker thread they open on the GUI thread and the worker waits. In a box with buttons,
// Enter presses the first one, or the one that has the focus.

#include "platform/kernel/text_types.h"

struct MessageDialog {
  Text title{};
  Text message{};
  TextArray buttons{}; // none: the box has no buttons and is closed with its frame
  Text checkBox{};     // empty: no check box
  bool checkBoxTicked = false;
};

// The number of the button pressed, counted from 1, negated when the check box is ticked at that
// moment; 0 when the box is closed with its frame's close button (or Escape). Whether the check
// box was ticked when the box closed goes into `checkBoxTicked` when one is given, since a box
// without buttons gives 0 either way.
int ShowMessageDialog(const MessageDialog& dialog, bool* checkBoxTicked = nullptr);

struct InputDialog {
  Bytes icon{};
  Text title{};
  Text prompt{};
  TextArray buttons{};
  Text initialText{};
};

// The number of the button pressed, counted from 1; 0 when the box is closed otherwise. The text
// in the box when it closed goes into `typed`.
int ShowInputDialog(const InputDialog& dialog, Text* typed);
