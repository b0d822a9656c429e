#pragma once
// One live window built from its definition: its Qt widgets, its controls by name, the property
// numbers of each kind of control, and the raising of its events. Used on the GUI thread only.
#ifndef ORVANE_PLATFORM_GUI_INTERNAL
#error only platform/gui should include this header.
#endif

#include "platform/gui/property_value.h"
#include "platform/gui/window_definition.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <string_view>

class QAction;
class QComboBox;
class QMenu;
class QTimer;
class QTreeWidget;

class RuntimeWindow : public QWidget {
public:
  // Builds every control and menu; `valid()` is false when the definition names a parent that is
  // not a group box of the window, or uses a name twice.
  explicit RuntimeWindow(const WindowDefinition& definition);

  bool valid() const { return valid_; }
  const std::string& name() const { return definition_.name; }

  void Raise(std::string_view control, ControlEvent event);

  PropertyValue GetProperty(std::string_view control, int number) const;
  void SetProperty(std::string_view control, int number, const PropertyValue& value);

  // Typed access for the list, drop-down, menu and dialog operations; null when the name is not
  // a control of that kind.
  QTreeWidget* ListView(std::string_view control) const;
  QComboBox* Combobox(std::string_view control) const;
  QMenu* Menu(std::string_view menu) const;
  struct CommonDialog {
    Text fileName;
    Text filter;
  };
  CommonDialog* Dialog(std::string_view control);

  // Runs once the window has been closed, after its will-be-destroyed event.
  std::function<void()> closed;

protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

private:
  enum class Role { Control, Window, MenuItem };
  struct Control {
    ControlKind kind = ControlKind::Label;
    Role role = Role::Control;
    QWidget* widget = nullptr;
    QTimer* timer = nullptr;
    QAction* action = nullptr;
    Text text;  // labels and buttons give back exactly the text they were given
    Bytes icon; // the window's or the frame's icon
    std::int32_t colour = 0;
    CommonDialog dialog;
  };

  bool AddControl(const ControlDefinition& definition);
  bool AddMenu(const MenuDefinition& definition);
  void SetText(Control& control, const Text& text);
  void SetColour(Control& control, std::int32_t colour);
  const Control* Find(std::string_view name) const;
  Control* Find(std::string_view name);

  WindowDefinition definition_;
  std::map<std::string, Control, std::less<>> controls_;
  std::map<std::string, QMenu*, std::less<>> menus_;
  bool valid_ = true;
  bool positionEventPending_ = false;
};
