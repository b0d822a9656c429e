/*
 * Builds a live Qt window from a WindowDefinition and serves the program's property reads, writes
 * and events for it. The window itself, each control and each menu item get one Control entry in
 * controls_, keyed by name, holding its kind or role and its widget, timer, action or dialog data.
 * GetProperty and SetProperty dispatch on that entry, first by role and kind, then by property
 * number. Qt signals and widget callbacks are routed to Raise, which runs the definition's
 * bindings for that name and event; a duplicate name or a bad parent clears valid_.
 */
#include "platform/gui/runtime_window.h"

#include "platform/gui/gbk_qstring.h"
#include "platform/gui/picture_box.h"
#include "platform/gui/picture_decoder.h"
#include "platform/gui/pressable_label.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <future>

namespace {

// Program texts break lines with CR LF, Qt with LF.
QString ToDisplay(const Text& text) {
  // e.g. GBK "a\r\nb" is shown as "a\nb"; a lone CR is left as it is.
  return GbkToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

Text FromDisplay(QString text) {
  // Every LF becomes CR LF, so text shown through ToDisplay reads back with its CR LF breaks.
  return QStringToGbk(text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

// Colours are r + g * 256 + b * 65536.
QColor ToQColor(std::int32_t colour) {
  // e.g. 0x0000FF is red and 0xFF0000 is blue; the top byte is ignored.
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QIcon ToIcon(const Bytes& bytes) {
  const QImage image = DecodePicture(bytes);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QTreeWidget* MakeListView(QWidget* parent, const std::vector<ListColumn>& columns) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A flat, single-selection, whole-row list; right clicks emit customContextMenuRequested, which
  // AddControl turns into a RightClick event.
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  list->header()->setStretchLastSection(false);
  list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->setColumnCount(static_cast<int>(columns.size()));
  QStringList headers;
  for (const ListColumn& column : columns) headers << GbkToQString(column.header);
  list->setHeaderLabels(headers);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i)
    list->setColumnWidth(i, columns[static_cast<size_t>(i)].width);
  return list;
}

// The start text stands until an item is picked. It is the box's text rather than a hint, so it
// is drawn in the box's normal text colour, not greyed like a placeholder.
QComboBox* MakeCombobox(QWidget* parent, const Text& startText) {
  auto* combo = new QComboBox(parent);
  // The placeholder shows while no item is current (index -1); each colour group's placeholder
  // brush is then set to its button text brush.
  combo->setPlaceholderText(GbkToQString(startText));
  QPalette palette = combo->palette();
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setBrush(group, QPalette::PlaceholderText, palette.brush(group, QPalette::ButtonText));
  combo->setPalette(palette);
  return combo;
}

} // namespace

RuntimeWindow::RuntimeWindow(const WindowDefinition& definition) : definition_(definition) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QString::fromStdString(definition_.name));
  setWindowTitle(GbkToQString(definition_.caption));
  move(definition_.place.left, definition_.place.top);
  resize(definition_.place.width, definition_.place.height);
  // The window's own entry is keyed by its definition name, so properties and events for the
  // window itself use that name.
  Control& self = controls_[definition_.name];
  self.role = Role::Window;
  self.widget = this;
  // Runs once the Window entry exists, since SetProperty looks the name up first.
  SetProperty(definition_.name, property::kWindowIcon, definition_.icon);
  // Decoding the definition's pictures is the larger part of making a window, so they are
  // decoded side by side, off this thread, while the controls are made.
  std::map<std::string, std::future<FittedPicture>, std::less<>> pictures;
  for (const ControlDefinition& control : definition_.controls) {
    if (control.kind != ControlKind::PictureBox) continue;
    // With both launch policies the library may fit each picture on another thread or at get();
    // control.picture is held by reference, and definition_ outlives every future.
    pictures.emplace(control.name, std::async(std::launch::async | std::launch::deferred,
                                              FitPicture, std::cref(control.picture),
                                              QSize(control.place.width, control.place.height)));
  }
  // Controls are added in definition order, so a group box must come before what it holds; the
  // future of a control that fails is never read and is waited for when the map is destroyed.
  for (const ControlDefinition& control : definition_.controls) {
    if (!AddControl(control)) valid_ = false;
    else if (const auto found = pictures.find(control.name);
             control.kind == ControlKind::PictureBox && found != pictures.end())
      static_cast<PictureBox*>(controls_[control.name].widget)
          ->SetPicture(control.picture, found->second.get());
  }
  for (const MenuDefinition& menu : definition_.menus)
    if (!AddMenu(menu)) valid_ = false;
}

bool RuntimeWindow::AddControl(const ControlDefinition& definition) {
  // A duplicate name is refused before anything is made.
  if (controls_.contains(definition.name)) return false;
  QWidget* parent = this;
  if (!definition.parent.empty()) {
    const Control* group = Find(definition.parent);
    // The parent must be a group box already added; an unknown name or another kind fails the
    // control.
    if (group == nullptr || group->kind != ControlKind::GroupBox) return false;
    parent = group->widget;
  }
  Control& control = controls_[definition.name];
  control.kind = definition.kind;
  // Each lambda captures this copy and this; the window is the connection's context, so Qt drops
  // the connection when the window is destroyed.
  const std::string name = definition.name;
  switch (definition.kind) {
  case ControlKind::EditBox:
    if (definition.multiLine) control.widget = new QPlainTextEdit(parent);
    else control.widget = new QLineEdit(parent);
    break;
  case ControlKind::Button: {
    auto* button = new QPushButton(parent);
    QObject::connect(button, &QPushButton::clicked, this,
                     [this, name] { Raise(name, ControlEvent::Clicked); });
    control.widget = button;
    break;
  }
  case ControlKind::Label:
  case ControlKind::LabelEx:
  case ControlKind::TransparentLabel: {
    auto* label = new PressableLabel(parent);
    label->pressed = [this, name](Qt::MouseButton button) {
      if (button == Qt::LeftButton) Raise(name, ControlEvent::LeftButtonDown);
      else if (button == Qt::RightButton) Raise(name, ControlEvent::RightButtonDown);
    };
    control.widget = label;
    break;
  }
  case ControlKind::PictureBox: {
    auto* picture = new PictureBox(parent);
    picture->pressed = [this, name](Qt::MouseButton button) {
      if (button == Qt::LeftButton) Raise(name, ControlEvent::LeftButtonDown);
      else if (button == Qt::RightButton) Raise(name, ControlEvent::RightButtonDown);
    };
    control.widget = picture;
    break;
  }
  case ControlKind::ListView: {
    QTreeWidget* list = MakeListView(parent, definition.columns);
    QObject::connect(list, &QWidget::customContextMenuRequested, this,
                     [this, name] { Raise(name, ControlEvent::RightClick); });
    control.widget = list;
    break;
  }
  case ControlKind::ComboboxEx: {
    QComboBox* combo = MakeCombobox(parent, definition.text);
    QObject::connect(combo, &QComboBox::activated, this,
                     [this, name] { Raise(name, ControlEvent::ItemPicked); });
    control.widget = combo;
    break;
  }
  case ControlKind::GroupBox:
    control.widget = new QGroupBox(GbkToQString(definition.text), parent);
    break;
  case ControlKind::Timer:
    // A timer has no widget, so it returns before the geometry and text steps below; it stays
    // stopped until a period above zero is set.
    control.timer = new QTimer(this);
    QObject::connect(control.timer, &QTimer::timeout, this,
                     [this, name] { Raise(name, ControlEvent::TimerElapsed); });
    SetProperty(name, property::kText, definition.period);
    return true;
  case ControlKind::CommonDialog:
    // A common dialog keeps only its filter and file name, reached through Dialog.
    control.dialog.filter = definition.filter;
    return true;
  case ControlKind::WindowEx:
    // The frame's minimise, maximise and close buttons are those of the window's own frame;
    // the frame icon becomes the window's icon.
    return true;
  }
  control.widget->setObjectName(QString::fromStdString(name));
  control.widget->setGeometry(definition.place.left, definition.place.top, definition.place.width,
                              definition.place.height);
  // A group box took its text as its title when made, and a drop-down list as its placeholder, so
  // neither goes through SetText.
  if (definition.kind != ControlKind::GroupBox && definition.kind != ControlKind::ComboboxEx)
    SetText(control, definition.text);
  control.widget->setVisible(definition.visible);
  control.widget->setEnabled(!definition.disabled);
  return true;
}

bool RuntimeWindow::AddMenu(const MenuDefinition& definition) {
  if (menus_.contains(definition.name)) return false;
  // The menu is owned by the window; each item becomes a MenuItem entry in controls_ under its own
  // name, so item names and control names must all differ.
  auto* menu = new QMenu(GbkToQString(definition.text), this);
  menu->setObjectName(QString::fromStdString(definition.name));
  menus_[definition.name] = menu;
  for (const MenuItemDefinition& item : definition.items) {
    QAction* action = menu->addAction(GbkToQString(item.text));
    action->setObjectName(QString::fromStdString(item.name));
    action->setEnabled(!item.disabled);
    const std::string name = item.name;
    QObject::connect(action, &QAction::triggered, this,
                     [this, name] { Raise(name, ControlEvent::MenuItemSelected); });
    if (controls_.contains(item.name)) return false;
    Control& control = controls_[item.name];
    control.role = Role::MenuItem;
    control.action = action;
  }
  return true;
}

void RuntimeWindow::Raise(std::string_view control, ControlEvent event) {
  // A handler may close this window; the handlers are taken before any of them runs.
  std::vector<EventHandler> handlers;
  // Every binding matching the name and event runs, in definition order; bindings with no handler
  // are skipped.
  for (const EventBinding& binding : definition_.bindings)
    if (binding.control == control && binding.event == event && binding.handler != nullptr)
      handlers.push_back(binding.handler);
  for (EventHandler handler : handlers) handler();
}

const RuntimeWindow::Control* RuntimeWindow::Find(std::string_view name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : &found->second;
}

RuntimeWindow::Control* RuntimeWindow::Find(std::string_view name) {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : &found->second;
}

void RuntimeWindow::SetText(Control& control, const Text& text) {
  // The GBK text as given is kept, and GetProperty gives it back for labels and buttons.
  control.text = text;
  // A line edit takes the text as is, a multi-line edit and a label take it with LF breaks, and a
  // button takes it with each & doubled so Qt shows it instead of making a mnemonic.
  if (auto* line = qobject_cast<QLineEdit*>(control.widget)) line->setText(GbkToQString(text));
  else if (auto* edit = qobject_cast<QPlainTextEdit*>(control.widget))
    edit->setPlainText(ToDisplay(text));
  else if (auto* label = qobject_cast<QLabel*>(control.widget)) label->setText(ToDisplay(text));
  else if (auto* button = qobject_cast<QPushButton*>(control.widget))
    button->setText(ToDisplay(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void RuntimeWindow::SetColour(Control& control, std::int32_t colour) {
  control.colour = colour;
  QPalette palette = control.widget->palette();
  palette.setColor(QPalette::WindowText, ToQColor(colour));
  control.widget->setPalette(palette);
}

PropertyValue RuntimeWindow::GetProperty(std::string_view name, int number) const {
  const Control* control = Find(name);
  if (control == nullptr) return {};
  // Menu items answer only their disabled flag; other numbers give the variant's default, false.
  if (control->role == Role::MenuItem) {
    if (number == property::kMenuItemDisabled) return !control->action->isEnabled();
    return {};
  }
  if (control->kind == ControlKind::Timer) {
    if (number == property::kText)
      return control->timer->isActive() ? control->timer->interval() : 0;
    return {};
  }
  if (control->kind == ControlKind::CommonDialog) {
    if (number == property::kContent) return control->dialog.fileName;
    return {};
  }
  // A WindowEx control answers only its frame icon; the window's own entry has the Window role and
  // falls through to the widget properties.
  if (control->kind == ControlKind::WindowEx && control->role == Role::Control) {
    if (number == property::kFrameIcon) return control->icon;
    return {};
  }
  QWidget* widget = control->widget;
  switch (number) {
  case property::kTop:
    return widget->y();
  case property::kWidth:
    return widget->width();
  case property::kHeight:
    return widget->height();
  case property::kVisible:
    // isHidden reads the widget's own flag, so a control reads as visible before its window is
    // shown or while its group box is hidden.
    return !widget->isHidden();
  case property::kDisabled:
    return !widget->isEnabled();
  case property::kText:
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return QStringToGbk(line->text());
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return FromDisplay(edit->toPlainText());
    // The picked item counts from 1; with none picked the index is -1, which reads 0.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentIndex() + 1;
    // Labels give back the text as it was set, not the widget's text.
    if (qobject_cast<QLabel*>(widget) != nullptr) return control->text;
    return {};
  case property::kContent:
    // PictureBox declares no Q_OBJECT, so it is found with dynamic_cast instead of qobject_cast.
    if (auto* picture = dynamic_cast<PictureBox*>(widget)) return picture->picture();
    if (qobject_cast<QPushButton*>(widget) != nullptr) return control->text;
    return {};
  case property::kTransparentLabelColour:
  case property::kLabelColour:
    // Read back from the stored value for either number and on any kind, even where SetProperty
    // would ignore that number.
    return control->colour;
  case property::kWindowIcon:
    if (control->role == Role::Window) return control->icon;
    return {};
  case property::kFirstSelectedRow:
    if (auto* list = qobject_cast<QTreeWidget*>(widget)) {
      int first = -1;
      // The lowest selected row, or -1 when none is selected.
      for (const QModelIndex& index : list->selectionModel()->selectedRows())
        if (first == -1 || index.row() < first) first = index.row();
      return first;
    }
    return {};
  default:
    return {};
  }
}

void RuntimeWindow::SetProperty(std::string_view name, int number, const PropertyValue& value) {
  Control* control = Find(name);
  if (control == nullptr) return;
  if (control->role == Role::MenuItem) {
    if (number == property::kMenuItemDisabled) control->action->setEnabled(!AsBool(value));
    return;
  }
  if (control->kind == ControlKind::Timer) {
    if (number != property::kText) return;
    const int period = AsInt(value);
    // e.g. 500 restarts the timer with a half-second period; 0 or a negative number stops it.
    if (period > 0) control->timer->start(period);
    else control->timer->stop();
    return;
  }
  if (control->kind == ControlKind::CommonDialog) {
    if (number == property::kContent) control->dialog.fileName = AsText(value);
    return;
  }
  if (control->kind == ControlKind::WindowEx && control->role == Role::Control) {
    if (number != property::kFrameIcon) return;
    control->icon = AsBytes(value);
    setWindowIcon(ToIcon(control->icon));
    return;
  }
  QWidget* widget = control->widget;
  switch (number) {
  case property::kTop:
    // Moves only vertically; the left edge keeps its place.
    widget->move(widget->x(), AsInt(value));
    break;
  case property::kWidth:
    widget->resize(AsInt(value), widget->height());
    break;
  case property::kHeight:
    widget->resize(widget->width(), AsInt(value));
    break;
  case property::kVisible:
    widget->setVisible(AsBool(value));
    break;
  case property::kDisabled:
    widget->setEnabled(!AsBool(value));
    break;
  case property::kText:
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      const int item = AsInt(value);
      // An item outside 1 to count is ignored, so the pick cannot be set back to none this way.
      if (item >= 1 && item <= combo->count()) combo->setCurrentIndex(item - 1);
    } else if (qobject_cast<QPushButton*>(widget) == nullptr) {
      SetText(*control, AsText(value));
    }
    break;
  case property::kContent:
    // A picture box refits the new bytes at its present size; for a button kContent is the
    // caption.
    if (auto* picture = dynamic_cast<PictureBox*>(widget)) picture->SetPicture(AsBytes(value));
    else if (qobject_cast<QPushButton*>(widget) != nullptr) SetText(*control, AsText(value));
    break;
  case property::kTransparentLabelColour:
    // Each colour number applies only to its own label kind; a clickable label takes neither.
    if (control->kind == ControlKind::TransparentLabel) SetColour(*control, AsInt(value));
    break;
  case property::kLabelColour:
    if (control->kind == ControlKind::Label) SetColour(*control, AsInt(value));
    break;
  case property::kWindowIcon:
    if (control->role == Role::Window) {
      control->icon = AsBytes(value);
      setWindowIcon(ToIcon(control->icon));
    }
    break;
  default:
    break;
  }
}

QTreeWidget* RuntimeWindow::ListView(std::string_view name) const {
  const Control* control = Find(name);
  return control == nullptr ? nullptr : qobject_cast<QTreeWidget*>(control->widget);
}

QComboBox* RuntimeWindow::Combobox(std::string_view name) const {
  const Control* control = Find(name);
  return control == nullptr ? nullptr : qobject_cast<QComboBox*>(control->widget);
}

QMenu* RuntimeWindow::Menu(std::string_view name) const {
  const auto found = menus_.find(name);
  return found == menus_.end() ? nullptr : found->second;
}

RuntimeWindow::CommonDialog* RuntimeWindow::Dialog(std::string_view name) {
  Control* control = Find(name);
  if (control == nullptr || control->kind != ControlKind::CommonDialog) return nullptr;
  return &control->dialog;
}

void RuntimeWindow::closeEvent(QCloseEvent* event) {
  // WillBeDestroyed handlers run before the close is accepted; the window is then deleted, as
  // WA_DeleteOnClose is set, and closed is called after the handlers.
  Raise(definition_.name, ControlEvent::WillBeDestroyed);
  event->accept();
  if (closed) closed();
}

void RuntimeWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The handler runs once the move, and the resize that comes with maximising, are complete.
  if (positionEventPending_) return;
  positionEventPending_ = true;
  QTimer::singleShot(0, this, [this] {
    positionEventPending_ = false;
    Raise(definition_.name, ControlEvent::PositionChanged);
  });
}
