/*
 * Builds the window definition the GUI tests share: one window with controls of many kinds, one
 * menu, and handlers bound to its events. Each handler appends a "control:event" text to the list
 * Raised returns, so a test can check which events fired and in what order. That list is a single
 * static for the whole process and is only appended to here.
 */
#include "test_window.h"

#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"

namespace test_window {

// A function-local static, made on first call, so the list exists before any handler records into
// it.
std::vector<std::string>& Raised() {
  static std::vector<std::string> raised;
  return raised;
}

namespace {

void Record(const std::string& what) { Raised().push_back(what); }

// Each handler records a fixed text, so the order of entries in Raised is the order the events
// fired.
void OnCreated() { Record("window:created"); }
void OnDestroying() { Record("window:destroying"); }
void OnMoved() { Record("window:moved"); }
void OnButton() { Record("button:clicked"); }
void OnPressableLeft() { Record("pressable:left"); }
void OnPictureLeft() { Record("picture:left"); }
void OnPictureRight() { Record("picture:right"); }
void OnInnerLeft() { Record("inner:left"); }
void OnListRight() { Record("list:right"); }
void OnItemSelected() { Record("item:selected"); }
void OnTimer() { Record("timer:elapsed"); }
// The picked item is already in property 8 when the handler runs.
void OnComboPicked() {
  // The value is read back through GetControlInt and appended after a space, e.g. "combo:picked 2"
  // when it reads 2.
  Record("combo:picked " + std::to_string(GetControlInt({kName, "combo"}, property::kText)));
}

} // namespace

// Places are four numbers each; inner's place is inside group, its parent, while timer, dialog and
// the menu item have none. hidden starts invisible and disabled, and picture has two bindings, one
// per mouse button.
WindowDefinition Definition() {
  return {
      .name = kName,
      .caption = "测试窗口"_gbk,
      .place = {40, 40, 480, 360},
      .controls =
          {
              {.name = "edit",
               .kind = ControlKind::EditBox,
               .place = {10, 10, 120, 24},
               .text = "起始"_gbk},
              {.name = "notes",
               .kind = ControlKind::EditBox,
               .place = {10, 40, 120, 60},
               .multiLine = true},
              {.name = "button",
               .kind = ControlKind::Button,
               .place = {140, 10, 80, 30},
               .text = "按钮"_gbk},
              {.name = "label",
               .kind = ControlKind::Label,
               .place = {230, 10, 100, 24},
               .text = "标签"_gbk},
              {.name = "pressable",
               .kind = ControlKind::LabelEx,
               .place = {230, 40, 100, 24},
               .text = "标题"_gbk},
              {.name = "picture", .kind = ControlKind::PictureBox, .place = {10, 110, 100, 80}},
              {.name = "list",
               .kind = ControlKind::ListView,
               .place = {120, 110, 300, 120},
               .columns = {{"A"_gbk, 40}, {"B"_gbk, 60}, {"C"_gbk, 200}}},
              {.name = "combo",
               .kind = ControlKind::ComboboxEx,
               .place = {340, 10, 100, 24},
               .text = "未选"_gbk},
              {.name = "group",
               .kind = ControlKind::GroupBox,
               .place = {10, 240, 200, 100},
               .text = "分组"_gbk},
              {.name = "inner",
               .kind = ControlKind::TransparentLabel,
               .place = {8, 30, 120, 24},
               .parent = "group",
               .text = "内部"_gbk},
              {.name = "hidden",
               .kind = ControlKind::Button,
               .place = {220, 240, 80, 30},
               .text = "隐藏"_gbk,
               .visible = false,
               .disabled = true},
              {.name = "timer", .kind = ControlKind::Timer},
              {.name = "dialog", .kind = ControlKind::CommonDialog, .filter = "*.jpg;*.png"_gbk},
              {.name = "frame", .kind = ControlKind::WindowEx, .place = {0, 0, 48, 48}},
          },
      .menus = {{.name = "menu",
                 .text = "菜单"_gbk,
                 .items = {{.name = "item", .text = "项目"_gbk}}}},
      .bindings =
          {
              {kName, ControlEvent::Created, OnCreated},
              {kName, ControlEvent::WillBeDestroyed, OnDestroying},
              {kName, ControlEvent::PositionChanged, OnMoved},
              {"button", ControlEvent::Clicked, OnButton},
              {"pressable", ControlEvent::LeftButtonDown, OnPressableLeft},
              {"picture", ControlEvent::LeftButtonDown, OnPictureLeft},
              {"picture", ControlEvent::RightButtonDown, OnPictureRight},
              {"inner", ControlEvent::LeftButtonDown, OnInnerLeft},
              {"list", ControlEvent::RightClick, OnListRight},
              {"combo", ControlEvent::ItemPicked, OnComboPicked},
              {"timer", ControlEvent::TimerElapsed, OnTimer},
              {"item", ControlEvent::MenuItemSelected, OnItemSelected},
          },
  };
}

} // namespace test_window
