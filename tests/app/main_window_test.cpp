/*
 * Tests of the main window's layout, initial state and handlers, run against the window that
 * app_test::MainWindowTest opens in a sandbox. Controls are named through Control and read with
 * the platform's property getters, so the checks see the values the program's own code reads; Find
 * gives the Qt widget behind a name, for geometry and for emitting signals directly.
 * MainWindowWithEngine also makes the engine object, installs the archive library and links the
 * process-wide engine folder before the window opens, and drops the engine object after teardown.
 * Tests that reach the service use the shared service double and wait for asynchronous results
 * with WaitUntil.
 */
#include "app/app_state.h"
#include "app/engine_start.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app/resources.h"
#include "app_window_test.h"
#include "engine/sevenzip_install.h"
#include "fake_desktop.h"
#include "platform/dll/dll_load_folder.h"
#include "platform/fs/special_folders.h"
#include "platform/gui/combobox_ex.h"
#include "platform/gui/list_view.h"
#include "platform/gui/picture_box.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "process_engine_folder.h"
#include "support/modal_answer.h"
#include "support/service_double.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <string>

namespace {

using namespace main_window;
using app_test::Find;
using app_test::FindWindow;
using testing_support::AnswerNextModal;
using testing_support::WaitUntil;

// Every control these tests touch lives in the main window, so a name alone is enough to reach it.
ControlRef Control(const char* name) { return {kWindow, name}; }

// Adds nothing to the base fixture and only gives the plain-window tests a group name.
class MainWindow : public app_test::MainWindowTest {};

// The window opens as the program opens it: with the engine object made and the archive library
// installed.
class MainWindowWithEngine : public app_test::MainWindowTest {
protected:
  // The base's preparation runs first; the link comes last, so the engine that the window unpacks
  // goes through the sandbox's xldld link into the folder the whole process shares.
  void BeforeWindowOpens() override {
    MainWindowTest::BeforeWindowOpens();
    CreateEngineObject();
    InstallSevenZipDll();
    app_test::LinkProcessEngineFolder(*sandbox_);
  }
  // The engine object is cleared only after the base's teardown, so the next test, which may use
  // the plain fixture, starts with none.
  void TearDown() override {
    MainWindowTest::TearDown();
    Globals().SetEngineObject(nullptr);
  }
};

TEST_F(MainWindowWithEngine, CreatedEventUnpacksAndStartsTheDownloadEngine) {
  ASSERT_TRUE(WaitForEngineStart());
  EXPECT_TRUE(std::filesystem::exists(sandbox_->tempDir() / "xldld" / "XLDld" / "xldl.dll"));
  // The load folder is compared in the program's own path form, with backslashes and a trailing
  // separator, while the file check above uses the host path.
  EXPECT_EQ(GetDllLoadFolder(), GetSpecialFolder(SPECIAL_FOLDER_TEMP) + "xldld\\XLDld\\");
  EXPECT_EQ(Globals().Get(AppText::QualityCode), "80");
}

TEST_F(MainWindow, EveryControlIsAtItsPlaceWithItsInitialState) {
  struct Case {
    const char* name;
    QRect place;
    bool visible;
    bool enabled;
    int textProperty; // 0: the control has no text
    Text text;
  };
  // Each row gives a control's geometry within its parent, its initial visibility and enabled
  // state, and the expected text; the three QR controls start hidden, and the account box's inner
  // controls have small rectangles because they are placed relative to the box.
  const Case cases[] = {
      {kInput, {100, 51, 324, 32}, true, true, property::kText, "BV1hD4y1X7Rm"_gbk},
      {kFetchButton, {428, 47, 104, 40}, true, true, property::kContent, "获取"_gbk},
      {"标签1", {24, 56, 64, 24}, true, true, property::kText, "BV号或链接"_gbk},
      {kTitle, {16, 96, 400, 40}, true, true, property::kText, "这里是视频标题"_gbk},
      {kCover, {16, 152, 432, 296}, true, true, 0, ""},
      {"标签2",
       {456, 160, 120, 32},
       true,
       true,
       property::kText,
       "←←右键点击图片保存\r\n          ↓↓↓"_gbk},
      {kLoginButton, {600, 160, 112, 24}, true, true, property::kContent, "登陆下载更高画质"_gbk},
      {kFace, {472, 192, 160, 160}, true, true, 0, ""},
      {kUploader, {456, 360, 216, 32}, true, true, property::kText, "UP主名字"_gbk},
      {kSignature, {456, 400, 232, 56}, true, true, property::kText, "这里是个性签名"_gbk},
      {kParts, {16, 480, 528, 248}, true, true, 0, ""},
      {kQuality, {560, 496, 112, 32}, true, true, 0, ""},
      {kDownloadButton, {568, 536, 96, 48}, true, false, property::kContent, "下载选择项视频"_gbk},
      {"标签3", {560, 592, 168, 176}, true, true, 0, ""},
      {kStatusLine, {16, 736, 344, 24}, true, true, property::kText, "未开始下载"_gbk},
      {kQrPicture, {40, 72, 672, 512}, false, true, 0, ""},
      {kQrButton, {264, 600, 240, 72}, false, true, property::kContent, "取消登陆"_gbk},
      {kQrHeading, {112, 24, 488, 48}, false, true, property::kText, "扫码登陆"_gbk},
      {kAccountBox, {584, 32, 152, 128}, true, true, 0, ""},
      {kAccountFace, {32, 24, 64, 64}, true, true, 0, ""},
      {kAccountName, {8, 96, 120, 32}, true, true, property::kText, "透明标签"_gbk},
      {kMemberState, {104, 32, 48, 48}, true, true, property::kText, "透明标签"_gbk},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    QWidget* widget = Find<QWidget>(kWindow, test.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), test.place);
    // Visibility and disabled state are read as platform properties, so each is compared with
    // PropertyValue of the expected flag, and disabled is the negation of enabled.
    EXPECT_EQ(GetControlProperty(Control(test.name), property::kVisible),
              PropertyValue(test.visible));
    EXPECT_EQ(GetControlProperty(Control(test.name), property::kDisabled),
              PropertyValue(!test.enabled));
    // Rows with textProperty 0 skip the text check; the others compare Text values, hence the _gbk
    // literals in the table.
    if (test.textProperty != 0) {
      EXPECT_EQ(GetControlText(Control(test.name), test.textProperty), test.text);
    }
  }
  // The account box holds its three controls.
  for (const char* inner : {kAccountFace, kAccountName, kMemberState})
    EXPECT_EQ(Find<QWidget>(kWindow, inner)->parentWidget(), Find<QGroupBox>(kWindow, kAccountBox));
  EXPECT_EQ(Find<QGroupBox>(kWindow, kAccountBox)->title(), QStringLiteral("当前账户"));
  // The notice: five paragraphs separated by blank lines.
  const QString notice = Find<QLabel>(kWindow, "标签3")->text();
  // Five paragraphs split on blank lines give five pieces; when the count differs, the whole
  // notice is printed.
  EXPECT_EQ(notice.split(QStringLiteral("\n\n")).size(), 5) << notice.toStdString();

  QWidget* window = FindWindow(kWindow);
  EXPECT_EQ(window->size(), QSize(764, 770));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvane"));
  EXPECT_EQ(window->findChild<QMenuBar*>(), nullptr);
  // The window icon must be the exact bytes WindowIconPicture gives, and the frame's icon must be
  // the same bytes.
  const Bytes icon = GetControlBytes(Control(kWindow), property::kWindowIcon);
  EXPECT_EQ(icon, WindowIconPicture());
  EXPECT_EQ(GetControlBytes(Control(kFrame), property::kFrameIcon), icon);
  EXPECT_EQ(window->windowIcon().availableSizes().value(0), QSize(32, 32));

  // Cover and face report the same 979 by 800 picture size but must hold different content bytes.
  EXPECT_EQ(Find<PictureBox>(kWindow, kCover)->pictureSize(), QSize(979, 800));
  EXPECT_EQ(Find<PictureBox>(kWindow, kFace)->pictureSize(), QSize(979, 800));
  EXPECT_NE(GetControlBytes(Control(kCover), property::kContent),
            GetControlBytes(Control(kFace), property::kContent));
  // The QR picture and the account face start empty, because only a login or an account query
  // fills them.
  EXPECT_TRUE(GetControlBytes(Control(kQrPicture), property::kContent).empty());
  EXPECT_TRUE(GetControlBytes(Control(kAccountFace), property::kContent).empty());
  // The timer's kText property holds its interval, 1000 at start; the recolouring test lowers it
  // through the same property.
  EXPECT_EQ(GetControlInt(Control(kTimer), property::kText), 1000);

  auto* parts = Find<QTreeWidget>(kWindow, kParts);
  // Header texts and widths are checked column by column; the address column is 2000 wide.
  const std::pair<QString, int> columns[] = {
      {"ID", 35}, {"标题", 120}, {"CID", 70}, {"画质&类型", 108}, {"下载地址", 2000}};
  ASSERT_EQ(parts->columnCount(), 5);
  EXPECT_EQ(parts->topLevelItemCount(), 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(parts->headerItem()->text(i), columns[i].first);
    EXPECT_EQ(parts->columnWidth(i), columns[i].second);
  }

  // Each pop-up menu holds one action: the two save actions start disabled and the copy action
  // starts enabled.
  const struct {
    const char* menu;
    QString text;
    QString item;
    bool enabled;
  } menus[] = {{kFaceMenu, "保存1", "保存UP主头像", false},
               {kCoverMenu, "保存2", "保存封面图片", false},
               {kListMenu, "操作", "复制下载地址", true}};
  for (const auto& menu : menus) {
    auto* shown = Find<QMenu>(kWindow, menu.menu);
    ASSERT_NE(shown, nullptr) << menu.menu;
    EXPECT_EQ(shown->title(), menu.text);
    ASSERT_EQ(shown->actions().size(), 1);
    EXPECT_EQ(shown->actions()[0]->text(), menu.item);
    EXPECT_EQ(shown->actions()[0]->isEnabled(), menu.enabled);
  }
}

TEST_F(MainWindow, StartsWithThreeQualitiesAndPickingOneSetsItsCode) {
  // Each pick looks the video up again; the service grants the quality asked for.
  testing_support::ServiceDouble::Shared().AddVideo(
      testing_support::ExampleVideo(GetControlText(Control(kInput), property::kText), 1));
  auto* combo = Find<QComboBox>(kWindow, kQuality);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("1080P"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("720P60"));
  EXPECT_EQ(combo->itemText(2), QStringLiteral("720P"));
  // No item is current at start, yet the placeholder shows 1080P and the code already matches it.
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->placeholderText(), QStringLiteral("1080P"));
  EXPECT_EQ(Globals().Get(AppText::QualityCode), "80");

  // The member items, as the account query adds them.
  ComboInsertItem(Control(kQuality), "1080P+", 4);
  ComboInsertItem(Control(kQuality), "1080P60", 5);
  ComboInsertItem(Control(kQuality), "4K", 6);
  // An item text the window does not know still gets a code: the table maps item 7, "extra", to
  // 120, the same code as 4K.
  ComboInsertItem(Control(kQuality), "extra", 7);
  const struct {
    int item;
    const char* code;
  } picks[] = {{3, "64"}, {2, "74"}, {1, "80"}, {4, "112"}, {5, "116"}, {6, "120"}, {7, "120"}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.item);
    // Items count from 1 in the table, so item 1 is index 0 (1080P, code 80) and item 4 is index 3
    // (1080P+, code 112); setting the index and emitting activated is what a user's choice does.
    combo->setCurrentIndex(pick.item - 1);
    emit combo->activated(pick.item - 1);
    EXPECT_EQ(Globals().Get(AppText::QualityCode), pick.code);
  }
  // The last lookup ends with the last code asked for and granted.
  ASSERT_TRUE(WaitUntil([] {
    return GetControlText(Control(kDownloadButton), property::kContent) == "下载选中视频"_gbk;
  }));
  EXPECT_EQ(Globals().Get(AppText::QualityCode), "120");
}

TEST_F(MainWindow, TitleOpensThePageOnlyOnceALookupHasSetIt) {
  // The fake desktop records every address the program asks it to open, under the sandbox root.
  app_test::FakeDesktop desktop(sandbox_->root());
  const struct {
    Text caption;
    const char* page;
  } clicks[] = {
      {"这里是视频标题"_gbk, "https://example.invalid/placeholder"},
      {"", "https://example.invalid/empty"},
      {"【测试】视频"_gbk, "https://example.invalid/video/BV1"},
  };
  for (const auto& click : clicks) {
    SetControlProperty(Control(kTitle), property::kText, click.caption);
    Globals().Set(AppText::PageUrl, click.page);
    QTest::mouseClick(Find<QWidget>(kWindow, kTitle), Qt::LeftButton);
  }
  // The test waits for the first open, then 200 ms more so that a late open caused by an earlier
  // click would still show; Opened holds each address followed by a newline.
  ASSERT_TRUE(WaitUntil([&] { return !desktop.Opened().empty(); }));
  QTest::qWait(200);
  EXPECT_EQ(desktop.Opened(), "https://example.invalid/video/BV1\n");
}

TEST_F(MainWindow, CopyItemPutsTheSelectedAddressOnTheClipboardOrKeepsWhatWasThere) {
  const ControlRef parts = Control(kParts);
  for (const char* id : {"1", "2"}) {
    // Only rows 0 and 1 get an address in column 4; row 2 is left without one.
    const int row = ListAppendRow(parts, id);
    ListSetCell(parts, row, 4, "https://upos.example/" + std::string(id) + ".flv");
  }
  ListAppendRow(parts, "3"); // a row whose address did not arrive
  const struct {
    int selectedRow; // -1: none
    QString clipboard;
    QString title;
    QString message;
  } cases[] = {{1, "https://upos.example/2.flv", "恭喜！", "复制成功！ :"},
               {-1, "before", "警告！", "复制失败！ :"},
               {2, "before", "警告！", "复制失败！ :"}};
  auto* list = Find<QTreeWidget>(kWindow, kParts);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.selectedRow);
    list->clearSelection();
    if (test.selectedRow >= 0) list->setCurrentItem(list->topLevelItem(test.selectedRow));
    // The clipboard is reset every round, so a failed copy is seen as the unchanged text "before".
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QString title, message;
    int buttons = -1;
    // The message box is modal, so it is answered as it opens: its title, label text and button
    // count are recorded, and the count must be zero.
    AnswerNextModal([&](QWidget* dialog) {
      title = dialog->windowTitle();
      message = dialog->findChild<QLabel*>()->text();
      buttons = static_cast<int>(dialog->findChildren<QAbstractButton*>().size());
      dialog->close();
    });
    // The action is triggered directly, with no menu shown, so only the current selection decides
    // the outcome.
    Find<QMenu>(kWindow, kListMenu)->actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), test.clipboard);
    EXPECT_EQ(title, test.title);
    EXPECT_EQ(message, test.message);
    EXPECT_EQ(buttons, 0);
  }
}

// Left and right clicks on either picture both open its menu; the list's menu is reached by
// emitting its context-menu signal at a point inside it.
TEST_F(MainWindow, RightClicksShowTheirMenus) {
  const struct {
    const char* control;
    Qt::MouseButton button;
    const char* menu;
  } cases[] = {{kCover, Qt::LeftButton, kCoverMenu},
               {kCover, Qt::RightButton, kCoverMenu},
               {kFace, Qt::LeftButton, kFaceMenu},
               {kFace, Qt::RightButton, kFaceMenu}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.menu);
    QTest::mouseClick(Find<QWidget>(kWindow, test.control), test.button);
    auto* menu = Find<QMenu>(kWindow, test.menu);
    EXPECT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
    // Each menu is closed before the next click, so the next wait sees its own menu open.
    menu->close();
  }
  auto* list = Find<QTreeWidget>(kWindow, kParts);
  emit list->customContextMenuRequested(QPoint(10, 10));
  auto* menu = Find<QMenu>(kWindow, kListMenu);
  EXPECT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
  menu->close();
}

TEST_F(MainWindow, TimerRecoloursTheStatusLine) {
  EXPECT_EQ(GetControlInt(Control(kStatusLine), property::kTransparentLabelColour), 0);
  // Lowering the interval to 20 ms makes the next tick, which recolours the line, come quickly.
  SetControlProperty(Control(kTimer), property::kText, std::int32_t{20});
  ASSERT_TRUE(WaitUntil(
      [] { return GetControlInt(Control(kStatusLine), property::kTransparentLabelColour) != 0; }));
  const int colour = GetControlInt(Control(kStatusLine), property::kTransparentLabelColour);
  // The colour must fit in 24 bits, with red in the low byte: for 0x336699 the palette must be red
  // 0x99, green 0x66, blue 0x33.
  EXPECT_EQ(colour & ~0xFFFFFF, 0);
  EXPECT_EQ(Find<QLabel>(kWindow, kStatusLine)->palette().color(QPalette::WindowText),
            QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
}

} // namespace
