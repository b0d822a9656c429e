/*
 * Exercises a window runtime that builds a Qt window from a definition and drives its controls
 * through numbered properties, combo and list calls, menus, timers and worker-thread calls. Each
 * fixture test starts the runtime, clears the shared record of raised events and loads the test
 * window non-modally. It then changes controls either through the runtime or straight through the
 * Qt widgets, found by object name. It checks the values read back and the handler names left in
 * test_window::Raised(). TearDown closes the window and flushes deferred deletes, so the next load
 * finds the name free.
 */
#include "platform/gui/window_runtime.h"

#include "platform/gui/combobox_ex.h"
#include "platform/gui/list_view.h"
#include "platform/gui/picture_box.h"
#include "platform/gui/threads.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"
#include "support/sample_pictures.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <thread>

namespace {

using test_window::kName;
using testing_support::WaitUntil;

// Finds the test window by its object name among Qt's top-level widgets; nullptr once it has been
// closed.
QWidget* OpenWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == kName) return widget;
  return nullptr;
}

// Looks up a child by object name and Qt type inside the open window; nullptr when no window is
// open or no child matches.
template <typename Widget> Widget* Child(const char* name) {
  QWidget* window = OpenWindow();
  return window == nullptr ? nullptr : window->findChild<Widget*>(QString::fromUtf8(name));
}

class WindowRuntimeTest : public testing::Test {
protected:
  void SetUp() override {
    RuntimeStartup();
    // Cleared before the load so the record starts with "window:created" from this test's own
    // window, not with events left by an earlier test.
    test_window::Raised().clear();
    ASSERT_TRUE(LoadWindow(test_window::Definition(), false));
    ASSERT_NE(OpenWindow(), nullptr);
  }
  void TearDown() override {
    if (QWidget* window = OpenWindow()) window->close();
    // Deleting the closed window now, not on a later loop pass, is what lets the next SetUp load
    // the same name again, as the closing test shows.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// Sets each value and reads it back through the same property number, then checks that the Qt
// widgets really changed.
TEST_F(WindowRuntimeTest, EveryKindGivesBackWhatItWasGiven) {
  struct Case {
    const char* control;
    int number;
    PropertyValue value;
  };
  // Colours are 24-bit integers with red in the low byte: 255 reads as QColor(255,0,0) and
  // 0x123456 as QColor(0x56,0x34,0x12). For the timer, kText is the interval in milliseconds, and
  // 0 is part of the round trip.
  const Case cases[] = {
      {"edit", property::kText, "改过的文字"_gbk},
      {"notes", property::kText, "第一行\r\n第二行"_gbk},
      {"label", property::kText, "←←右键\r\n          ↓↓↓"_gbk},
      {"pressable", property::kText, "视频标题"_gbk},
      {"inner", property::kText, ""_gbk},
      {"button", property::kContent, "A&B 获取中..."_gbk},
      {"picture", property::kContent, Bytes{1, 2, 3, 0, 4}},
      {"picture", property::kContent, Bytes{}},
      {"label", property::kLabelColour, std::int32_t{255}},
      {"inner", property::kTransparentLabelColour, std::int32_t{0x123456}},
      {"edit", property::kTop, std::int32_t{33}},
      {"edit", property::kWidth, std::int32_t{150}},
      {"edit", property::kHeight, std::int32_t{28}},
      {"button", property::kVisible, false},
      {"hidden", property::kVisible, true},
      {"button", property::kDisabled, true},
      {"hidden", property::kDisabled, false},
      {"timer", property::kText, std::int32_t{250}},
      {"timer", property::kText, std::int32_t{0}},
      {"dialog", property::kContent, "标题封面.jpg"_gbk},
      {"frame", property::kFrameIcon, Bytes{9, 8, 7}},
      {kName, property::kWindowIcon, Bytes{5, 6}},
      {kName, property::kWidth, std::int32_t{500}},
      {"item", property::kMenuItemDisabled, true},
      {"item", property::kMenuItemDisabled, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.control) + " property " + std::to_string(test.number));
    SetControlProperty({kName, test.control}, test.number, test.value);
    EXPECT_EQ(GetControlProperty({kName, test.control}, test.number), test.value);
  }
  // The left edge 10 comes from the window definition; top, width and height are the 33, 150 and
  // 28 set above.
  EXPECT_EQ(Child<QWidget>("edit")->geometry(), QRect(10, 33, 150, 28));
  EXPECT_TRUE(Child<QWidget>("button")->isHidden());
  EXPECT_EQ(Child<QWidget>("label")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(Child<QWidget>("inner")->palette().color(QPalette::WindowText),
            QColor(0x56, 0x34, 0x12));
}

// Each case names a missing control or window, or a property its control lacks, such as a row
// selection on an edit or a top edge on a timer. Every read gives PropertyValue(false) and every
// set is ignored.
TEST_F(WindowRuntimeTest, UnknownControlsAndNumbersReadEmptyAndChangeNothing) {
  const std::pair<ControlRef, int> cases[] = {
      {{kName, "nothing"}, property::kText},
      {{"NoSuchWindow", "edit"}, property::kText},
      {{kName, "edit"}, property::kFirstSelectedRow},
      {{kName, "timer"}, property::kTop},
      {{kName, "item"}, property::kText},
  };
  for (const auto& [control, number] : cases) {
    SCOPED_TRACE(std::string(control.window) + "/" + std::string(control.control));
    SetControlProperty(control, number, "x"_gbk);
    EXPECT_EQ(GetControlProperty(control, number), PropertyValue(false));
  }
  // The edit still holds its starting text, so the failed sets touched no other control.
  EXPECT_EQ(GetControlText({kName, "edit"}, property::kText), "起始"_gbk);
}

// An undecodable byte string empties the shown picture, yet kContent still reads back exactly the
// bytes that were set.
TEST_F(WindowRuntimeTest, PictureBoxShowsWhatDecodesAndClearsOnGarbage) {
  auto* picture = Child<PictureBox>("picture");
  ASSERT_NE(picture, nullptr);
  SetControlProperty({kName, "picture"}, property::kContent, sample_pictures::RedPixelGif());
  EXPECT_FALSE(picture->pictureSize().isEmpty());
  const Bytes garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  SetControlProperty({kName, "picture"}, property::kContent, garbage);
  EXPECT_TRUE(picture->pictureSize().isEmpty());
  EXPECT_EQ(GetControlBytes({kName, "picture"}, property::kContent), garbage);
}

TEST_F(WindowRuntimeTest, EventsReachTheirHandlers) {
  QTest::mouseClick(Child<QWidget>("button"), Qt::LeftButton);
  QTest::mouseClick(Child<QWidget>("pressable"), Qt::LeftButton);
  QTest::mouseClick(Child<QWidget>("picture"), Qt::LeftButton);
  QTest::mouseClick(Child<QWidget>("picture"), Qt::RightButton);
  QTest::mouseClick(Child<QWidget>("inner"), Qt::LeftButton);
  ComboInsertItem({kName, "combo"}, "一"_gbk, 1);
  ComboInsertItem({kName, "combo"}, "二"_gbk, 2);
  auto* combo = Child<QComboBox>("combo");
  combo->setCurrentIndex(1);
  // Setting the index does not raise activated, so it is emitted by hand. Index 1 is reported as
  // "picked 2", because positions reach handlers counted from 1.
  emit combo->activated(1);
  Child<QMenu>("menu")->actions().first()->trigger();
  auto* list = Child<QTreeWidget>("list");
  emit list->customContextMenuRequested(QPoint(5, 5));
  const std::vector<std::string> expected = {"window:created", "button:clicked", "pressable:left",
                                             "picture:left",   "picture:right",  "inner:left",
                                             "combo:picked 2", "item:selected",  "list:right"};
  std::vector<std::string> raised = test_window::Raised();
  // "window:moved" is dropped before the compare, since how often it is raised while the window is
  // shown is not fixed here.
  std::erase(raised, "window:moved");
  EXPECT_EQ(raised, expected);
}

TEST_F(WindowRuntimeTest, PickedItemIsInPropertyEightWhenTheHandlerRuns) {
  // Position 9 is past the end each time, so the three items are appended in order. Picking index
  // 2 must report 3 in the handler, so the pick is already stored when the handler runs.
  for (const char* item : {"一", "二", "三"}) ComboInsertItem({kName, "combo"}, Text(item), 9);
  auto* combo = Child<QComboBox>("combo");
  combo->setCurrentIndex(2);
  emit combo->activated(2);
  ASSERT_FALSE(test_window::Raised().empty());
  EXPECT_EQ(test_window::Raised().back(), "combo:picked 3");
}

TEST_F(WindowRuntimeTest, ADisabledMenuItemDoesNotRunItsHandler) {
  SetControlProperty({kName, "item"}, property::kMenuItemDisabled, true);
  // The disabled action is triggered directly, so the check covers the runtime's own guard and not
  // only Qt's menu handling.
  Child<QMenu>("menu")->actions().first()->trigger();
  EXPECT_EQ(std::count(test_window::Raised().begin(), test_window::Raised().end(), "item:selected"),
            0);
}

TEST_F(WindowRuntimeTest, PopupMenuShowsTheMenuNearTheMouse) {
  QCursor::setPos(100, 100);
  PopupMenu({kName, "menu"});
  auto* menu = Child<QMenu>("menu");
  ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
  // With the cursor at (100,100) the menu opens 3 pixels right and down of it, at (103,103).
  EXPECT_EQ(menu->pos(), QPoint(103, 103));
  menu->close();
}

TEST_F(WindowRuntimeTest, TimerRaisesItsEventWhileItRuns) {
  // Setting kText on the timer to 10 ms starts it, and 0 stops it. After stopping, the first 30 ms
  // wait lets any tick already queued arrive before the count is taken. The next 50 ms, five
  // intervals, must add none.
  SetControlProperty({kName, "timer"}, property::kText, std::int32_t{10});
  EXPECT_TRUE(WaitUntil([] {
    return std::count(test_window::Raised().begin(), test_window::Raised().end(),
                      "timer:elapsed") >= 2;
  }));
  SetControlProperty({kName, "timer"}, property::kText, std::int32_t{0});
  QTest::qWait(30);
  const auto count =
      std::count(test_window::Raised().begin(), test_window::Raised().end(), "timer:elapsed");
  QTest::qWait(50);
  EXPECT_EQ(std::count(test_window::Raised().begin(), test_window::Raised().end(), "timer:elapsed"),
            count);
}

TEST_F(WindowRuntimeTest, ComboItemsInsertAndDeleteByPosition) {
  struct Case {
    const char* what;
    bool insert;
    int position;
    // Positions count from 1. An insert gives back where the item landed, and an out-of-range
    // insert lands at count + 1, which is 4 here.
    int result; // position given back by an insert
    std::vector<std::string> items;
  };
  // Starting from "a", "b", "c".
  const Case cases[] = {
      {"insert before the first", true, 1, 1, {"new", "a", "b", "c"}},
      {"insert before the second", true, 2, 2, {"a", "new", "b", "c"}},
      {"position = count appends", true, 3, 4, {"a", "b", "c", "new"}},
      {"position past the end appends", true, 7, 4, {"a", "b", "c", "new"}},
      {"position 0 appends", true, 0, 4, {"a", "b", "c", "new"}},
      {"negative position appends", true, -1, 4, {"a", "b", "c", "new"}},
      {"delete the first", false, 1, 0, {"b", "c"}},
      {"delete the last", false, 3, 0, {"a", "b"}},
      {"delete past the end", false, 4, 0, {"a", "b", "c"}},
      {"delete position 0", false, 0, 0, {"a", "b", "c"}},
  };
  auto* combo = Child<QComboBox>("combo");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Each case rebuilds a, b, c, since position 99 is past the end and appends.
    combo->clear();
    for (const char* item : {"a", "b", "c"}) ComboInsertItem({kName, "combo"}, item, 99);
    if (test.insert)
      EXPECT_EQ(ComboInsertItem({kName, "combo"}, "new", test.position), test.result);
    else ComboDeleteItem({kName, "combo"}, test.position);
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    EXPECT_EQ(items, test.items);
  }
  // Inserting into a control that is no combo returns 0 and adds nothing.
  EXPECT_EQ(ComboInsertItem({kName, "edit"}, "x", 1), 0);
}

TEST_F(WindowRuntimeTest, ComboShowsItsTextUntilAnItemIsPicked) {
  auto* combo = Child<QComboBox>("combo");
  for (const char* item : {"1", "2"}) ComboInsertItem({kName, "combo"}, item, 1);
  // kText on a combo is the picked position from 1, and 0 while nothing is picked and the
  // placeholder shows. Setting 5 with only two items leaves the pick at 2.
  EXPECT_EQ(GetControlInt({kName, "combo"}, property::kText), 0);
  EXPECT_EQ(combo->placeholderText(), QStringLiteral("未选"));
  SetControlProperty({kName, "combo"}, property::kText, std::int32_t{2});
  EXPECT_EQ(GetControlInt({kName, "combo"}, property::kText), 2);
  SetControlProperty({kName, "combo"}, property::kText, std::int32_t{5});
  EXPECT_EQ(GetControlInt({kName, "combo"}, property::kText), 2);
}

TEST_F(WindowRuntimeTest, ComboStartTextLooksLikeThePickedItemOfTheSameText) {
  auto* combo = Child<QComboBox>("combo");
  // The item's text matches the placeholder, so the placeholder and the picked item must render to
  // identical images, both enabled and disabled.
  ComboInsertItem({kName, "combo"}, "未选"_gbk, 1);
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    SetControlProperty({kName, "combo"}, property::kDisabled, disabled);
    combo->setCurrentIndex(-1);
    const QImage start = combo->grab().toImage();
    combo->setCurrentIndex(0);
    const QImage picked = combo->grab().toImage();
    EXPECT_EQ(start, picked);
  }
}

TEST_F(WindowRuntimeTest, ListCellsByRowAndColumn) {
  const ControlRef list{kName, "list"};
  // Appended rows come back numbered from 0. Cells outside the rows or the three columns read as
  // empty, and setting them changes nothing.
  EXPECT_EQ(ListAppendRow(list, "1"_gbk), 0);
  EXPECT_EQ(ListAppendRow(list, "2"_gbk), 1);
  ListSetCell(list, 1, 2, "地址"_gbk);
  ListSetCell(list, 5, 0, "no such row"_gbk);
  ListSetCell(list, 0, 3, "no such column"_gbk);
  const struct {
    int row, column;
    Text expected;
  } cells[] = {{0, 0, "1"_gbk}, {1, 0, "2"_gbk}, {1, 2, "地址"_gbk}, {1, 1, ""},
               {-1, 4, ""},     {2, 0, ""},      {0, 3, ""}};
  for (const auto& cell : cells)
    EXPECT_EQ(ListGetCell(list, cell.row, cell.column), cell.expected)
        << cell.row << "," << cell.column;
  EXPECT_EQ(GetControlInt(list, property::kFirstSelectedRow), -1);
  Child<QTreeWidget>("list")->setCurrentItem(Child<QTreeWidget>("list")->topLevelItem(1));
  EXPECT_EQ(GetControlInt(list, property::kFirstSelectedRow), 1);
  // Clearing removes rows and the selection but keeps the three columns, so numbering starts again
  // at 0.
  ListDeleteAll(list);
  EXPECT_EQ(GetControlInt(list, property::kFirstSelectedRow), -1);
  EXPECT_EQ(ListGetCell(list, 0, 0), "");
  EXPECT_EQ(Child<QTreeWidget>("list")->columnCount(), 3);
  EXPECT_EQ(ListAppendRow(list, "again"), 0);
}

TEST_F(WindowRuntimeTest, WorkerCallsRunOnTheGuiThreadAndReturnWhenDone) {
  std::atomic<bool> finished = false;
  std::vector<Text> readBack;
  std::vector<int> rows;
  // Every call here is made off the GUI thread. Each one must finish its work before returning, or
  // the read-back and row numbers would lag behind the writes.
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) {
      const Text text = "第"_gbk + std::to_string(i) + "行"_gbk;
      SetControlProperty({kName, "edit"}, property::kText, text);
      readBack.push_back(GetControlText({kName, "edit"}, property::kText));
      rows.push_back(ListAppendRow({kName, "list"}, text));
      ListSetCell({kName, "list"}, rows.back(), 2, text);
    }
    finished = true;
  });
  // The main thread waits in WaitUntil rather than joining at once, since the worker's calls need
  // the GUI thread to answer them. Joining first could hang both threads.
  EXPECT_TRUE(WaitUntil([&] { return finished.load(); }));
  worker.join();
  for (int i = 0; i < 20; ++i) {
    const Text text = "第"_gbk + std::to_string(i) + "行"_gbk;
    EXPECT_EQ(readBack[static_cast<size_t>(i)], text);
    EXPECT_EQ(rows[static_cast<size_t>(i)], i);
    EXPECT_EQ(ListGetCell({kName, "list"}, i, 2), text);
  }
}

TEST_F(WindowRuntimeTest, ClosingRaisesWillBeDestroyedAndFreesTheName) {
  // A second load under an open window's name is refused.
  EXPECT_FALSE(LoadWindow(test_window::Definition(), false));
  EXPECT_TRUE(IsWindowOpen(kName));
  EXPECT_FALSE(IsWindowOpen("NoSuchWindow"));
  OpenWindow()->close();
  // The name is free as soon as close returns: the destroy event is the last raised, and reads on
  // the closed window come back empty.
  EXPECT_FALSE(IsWindowOpen(kName));
  EXPECT_EQ(test_window::Raised().back(), "window:destroying");
  EXPECT_EQ(GetControlText({kName, "edit"}, property::kText), "");
  // The next load succeeds only after the deferred deletes are flushed.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(LoadWindow(test_window::Definition(), false));
}

TEST_F(WindowRuntimeTest, ModalWindowReturnsOnlyOnceClosed) {
  OpenWindow()->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  test_window::Raised().clear();
  // The answer runs while the modal load is still inside its own loop. The expected order
  // (created, closing, destroying) shows LoadWindow returned only after the close.
  testing_support::AnswerNextModal([](QWidget* window) {
    test_window::Raised().push_back("closing");
    window->close();
  });
  EXPECT_TRUE(LoadWindow(test_window::Definition(), true));
  std::vector<std::string> raised = test_window::Raised();
  std::erase(raised, "window:moved");
  EXPECT_EQ(raised, (std::vector<std::string>{"window:created", "closing", "window:destroying"}));
  EXPECT_EQ(OpenWindow(), nullptr);
}

TEST_F(WindowRuntimeTest, MovingRaisesPositionChangedAndResizingInPlaceDoesNot) {
  QWidget* window = OpenWindow();
  // Waits for the events raised while the window is shown, then drains the queue, so the clear
  // leaves nothing pending from the show.
  ASSERT_TRUE(WaitUntil([] { return !test_window::Raised().empty(); }));
  QApplication::processEvents();
  test_window::Raised().clear();
  // A resize keeps the top-left corner, so nothing is raised. The move then raises exactly one
  // "window:moved".
  window->resize(600, 400);
  QTest::qWait(20);
  EXPECT_TRUE(test_window::Raised().empty());
  window->move(70, 80);
  EXPECT_TRUE(WaitUntil([] { return !test_window::Raised().empty(); }));
  EXPECT_EQ(test_window::Raised(), std::vector<std::string>{"window:moved"});
}

TEST(DelayWithEvents, HandlesEventsWhileItWaits) {
  RuntimeStartup();
  int ran = 0;
  QTimer::singleShot(10, [&] { ++ran; });
  QElapsedTimer clock;
  clock.start();
  // The 10 ms timer only fires if the delay processes events. A delay of 0 or a negative delay
  // returns at once, well under 50 ms for both.
  DelayWithEvents(60);
  EXPECT_GE(clock.elapsed(), 59);
  EXPECT_EQ(ran, 1);
  clock.restart();
  DelayWithEvents(0);
  DelayWithEvents(-5);
  EXPECT_LT(clock.elapsed(), 50);
}

TEST(StartThread, RunsTheRoutineAndGivesAHandle) {
  // The routine is a captureless lambda, so it reaches this static rather than a captured local.
  static std::atomic<std::intptr_t> seen = 0;
  ThreadHandle first = 0, second = 0;
  ASSERT_TRUE(StartThread([](std::intptr_t parameter) { seen = parameter; }, 42, &first));
  ASSERT_TRUE(StartThread([](std::intptr_t) {}, 0, &second));
  EXPECT_TRUE(WaitUntil([] { return seen.load() == 42; }));
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(first, second);
  // A null routine is refused instead of started.
  EXPECT_FALSE(StartThread(nullptr));
}

} // namespace

namespace {

TEST(LoadWindow, RefusesDefinitionsThatDoNotBuild) {
  RuntimeStartup();
  // Builds a minimal label; an empty parent puts it directly on the window.
  const auto label = [](const char* name, const char* parent = "") {
    return ControlDefinition{.name = name, .kind = ControlKind::Label, .parent = parent};
  };
  const struct {
    const char* what;
    std::vector<ControlDefinition> controls;
    std::vector<MenuDefinition> menus;
  } cases[] = {
      {"a name used twice", {label("a"), label("a")}, {}},
      {"an unknown parent", {label("a", "nowhere")}, {}},
      {"a parent that is no group box", {label("a"), label("b", "a")}, {}},
      {"a menu item named like a control", {label("a")}, {{.name = "m", .items = {{.name = "a"}}}}},
      {"a menu name used twice", {}, {{.name = "m"}, {.name = "m"}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_FALSE(
        LoadWindow({.name = "Broken", .controls = test.controls, .menus = test.menus}, false));
    // After each refusal no window named "Broken" exists, so reading the window's own width gives
    // the not-found value.
    EXPECT_EQ(GetControlProperty({"Broken", "Broken"}, property::kWidth), PropertyValue(false));
  }
}

} // namespace
