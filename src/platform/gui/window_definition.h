#pragma once
// Windows are described as data: every control with its kind, place, size and initial state,
// the pop-up menus, and which handler each event runs. The runtime turns a definition into Qt
// widgets at absolute positions (window_runtime.h).
//
// Names of windows, controls, menus and menu items are UTF-8 identifiers (they become the Qt
// object names); texts shown to the user are GBK.

#include "platform/kernel/text_types.h"

#include <string>
#include <vector>

enum class ControlKind {
  EditBox,
  Button,
  Label,
  LabelEx, // the UI kit's clickable label
  PictureBox,
  ListView,   // report style, with column headers
  ComboboxEx, // the UI kit's drop-down list
  TransparentLabel,
  GroupBox,
  Timer,
  CommonDialog, // a save dialog with a file name and a filter
  WindowEx,     // the UI kit's frame: minimise, maximise and close buttons, and the frame icon
};

enum class ControlEvent {
  Created,         // the window has been created with all its controls
  WillBeDestroyed, // the window is about to be destroyed
  PositionChanged, // the window has moved (also through maximising or restoring)
  Clicked,         // a button
  LeftButtonDown,  // a picture box, a transparent label, or a LabelEx (the kit's event 4)
  RightButtonDown, // a picture box or a transparent label
  RightClick,      // a list view, anywhere on the list (its event 5)
  ItemPicked,      // a ComboboxEx (the kit's event 1); its property 8 already holds the item
  TimerElapsed,
  MenuItemSelected,
};

using EventHandler = void (*)();

struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct ListColumn {
  Text header{};
  int width = 0;
};

struct ControlDefinition {
  std::string name{};
  ControlKind kind = ControlKind::Label;
  Place place{};
  std::string parent{}; // a group box of the same window, or empty; places are relative to it
  Text text{};          // text or caption; the text shown by a ComboboxEx before an item is picked
  Bytes picture{};      // a picture box's picture
  bool visible = true;
  bool disabled = false;
  bool multiLine = false;            // edit box
  int period = 0;                    // timer, in milliseconds; 0 leaves it stopped
  Text filter{};                     // common dialog, as "*.jpg;*.mp4"
  std::vector<ListColumn> columns{}; // list view
};

struct MenuItemDefinition {
  std::string name{}; // bound to its handler like a control, with ControlEvent::MenuItemSelected
  Text text{};
  bool disabled = false;
};

struct MenuDefinition {
  std::string name{};
  Text text{};
  std::vector<MenuItemDefinition> items{};
};

struct EventBinding {
  std::string control{}; // a control, a menu item, or the window's own name
  ControlEvent event{};
  EventHandler handler{};
};

struct WindowDefinition {
  std::string name{};
  Text caption{};
  Place place{};
  Bytes icon{}; // the window's icon (its property 20)
  std::vector<ControlDefinition> controls{};
  std::vector<MenuDefinition> menus{};
  std::vector<EventBinding> bindings{};
};
