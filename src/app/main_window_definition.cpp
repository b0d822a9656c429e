/*
 * Builds the main window's definition from three lists: the controls with their places and
 * starting texts, the pop-up menus, and the bindings of events to handlers. Every shown text goes
 * through the _gbk literal. Control order matters, since controls later in the list lie over
 * earlier ones.
 */
#include "app/main_window.h"

#include "app/cookie_login.h"
#include "app/download_request.h"
#include "app/main_window_handlers.h"
#include "app/qr_login.h"
#include "app/resources.h"
#include "platform/kernel/gbk_literal.h"

namespace main_window {

namespace {

// Five paragraphs: missing qualities, who picks the quality, untested member features, whom to
// tell, and the study-only disclaimer.
Text Notice() {
  return "列表画质与所选不同，说明该视频没有所选画质。\r\n\r\n"
         "画质由程序自动选择，请以列表为准。\r\n\r\n"
         "会员功能未经测试。\r\n\r\n"
         "失效请告知 Orvane 维护者。\r\n\r\n"
         "仅供学习，24小时内删除。"_gbk;
}

// The two labels and the group box without a constant here are never reached by a handler, so they
// keep literal names.
std::vector<ControlDefinition> Controls() {
  using enum ControlKind;
  // The quality box starts at "1080P", matching the quality code "80" set when the window is
  // created and the label that code maps to. The address column is 2000 wide so that a long
  // address is not cut. The download button starts disabled. The timer fires every 1000 ms. The
  // save dialog's filter lists the three endings the program saves: .jpg for pictures, .mp4 and
  // .flv for parts. The account box's children name it as parent, and their places fit within its
  // 152 by 128.
  return {
      {.name = kInput, .kind = EditBox, .place = {100, 51, 324, 32}, .text = "BV1hD4y1X7Rm"_gbk},
      {.name = kFetchButton, .kind = Button, .place = {428, 47, 104, 40}, .text = "获取"_gbk},
      {.name = "标签1", .kind = Label, .place = {24, 56, 64, 24}, .text = "BV号或链接"_gbk},
      {.name = kTitle, .kind = LabelEx, .place = {16, 96, 400, 40}, .text = "这里是视频标题"_gbk},
      {.name = kCover,
       .kind = PictureBox,
       .place = {16, 152, 432, 296},
       .picture = CoverPlaceholderPicture()},
      {.name = "标签2",
       .kind = Label,
       .place = {456, 160, 120, 32},
       .text = "←←右键点击图片保存\r\n          ↓↓↓"_gbk},
      {.name = kLoginButton,
       .kind = Button,
       .place = {600, 160, 112, 24},
       .text = "登陆下载更高画质"_gbk},
      {.name = kFace,
       .kind = PictureBox,
       .place = {472, 192, 160, 160},
       .picture = FacePlaceholderPicture()},
      {.name = kUploader, .kind = Label, .place = {456, 360, 216, 32}, .text = "UP主名字"_gbk},
      {.name = kSignature,
       .kind = Label,
       .place = {456, 400, 232, 56},
       .text = "这里是个性签名"_gbk},
      {.name = kParts,
       .kind = ListView,
       .place = {16, 480, 528, 248},
       .columns = {{"ID"_gbk, 35},
                   {"标题"_gbk, 120},
                   {"CID"_gbk, 70},
                   {"画质&类型"_gbk, 108},
                   {"下载地址"_gbk, 2000}}},
      {.name = kQuality, .kind = ComboboxEx, .place = {560, 496, 112, 32}, .text = "1080P"_gbk},
      {.name = kDownloadButton,
       .kind = Button,
       .place = {568, 536, 96, 48},
       .text = "下载选择项视频"_gbk,
       .disabled = true},
      {.name = "标签3", .kind = Label, .place = {560, 592, 168, 176}, .text = Notice()},
      {.name = kStatusLine,
       .kind = TransparentLabel,
       .place = {16, 736, 344, 24},
       .text = "未开始下载"_gbk},
      {.name = kAccountBox, .kind = GroupBox, .place = {584, 32, 152, 128}, .text = "当前账户"_gbk},
      {.name = kAccountFace, .kind = PictureBox, .place = {32, 24, 64, 64}, .parent = kAccountBox},
      {.name = kAccountName,
       .kind = TransparentLabel,
       .place = {8, 96, 120, 32},
       .parent = kAccountBox,
       .text = "透明标签"_gbk},
      {.name = kMemberState,
       .kind = TransparentLabel,
       .place = {104, 32, 48, 48},
       .parent = kAccountBox,
       .text = "透明标签"_gbk},
      {.name = kTimer, .kind = Timer, .period = 1000},
      {.name = kSaveDialog, .kind = CommonDialog, .filter = "*.jpg;*.mp4;*.flv"_gbk},
      {.name = kFrame, .kind = WindowEx, .place = {0, -22, 48, 48}},
      // The QR panel comes last so that, once shown, it lies over everything else.
      {.name = kQrPicture, .kind = PictureBox, .place = {40, 72, 672, 512}, .visible = false},
      {.name = kQrButton,
       .kind = Button,
       .place = {264, 600, 240, 72},
       .text = "取消登陆"_gbk,
       .visible = false},
      {.name = kQrHeading,
       .kind = Label,
       .place = {112, 24, 488, 48},
       .text = "扫码登陆"_gbk,
       .visible = false},
  };
}

// Each menu holds one item, and the item names are the ones bound in Bindings. The two picture
// items start disabled.
std::vector<MenuDefinition> Menus() {
  return {
      {.name = kFaceMenu,
       .text = "保存1"_gbk,
       .items = {{.name = kSaveFaceItem, .text = "保存UP主头像"_gbk, .disabled = true}}},
      {.name = kCoverMenu,
       .text = "保存2"_gbk,
       .items = {{.name = kSaveCoverItem, .text = "保存封面图片"_gbk, .disabled = true}}},
      {.name = kListMenu,
       .text = "操作"_gbk,
       .items = {{.name = kCopyUrlItem, .text = "复制下载地址"_gbk}}},
  };
}

// Each binding pairs a window, control or item name with an event and its handler. The cover and
// face pictures bind both left and right presses, so either button opens the same pop-up menu.
std::vector<EventBinding> Bindings() {
  using enum ControlEvent;
  return {
      {kWindow, Created, MainWindowCreated},
      {kWindow, WillBeDestroyed, MainWindowDestroying},
      {kFetchButton, Clicked, FetchButtonClicked},
      {kQuality, ItemPicked, QualityChanged},
      {kDownloadButton, Clicked, DownloadButtonClicked},
      {kTitle, LeftButtonDown, TitleClicked},
      {kTimer, TimerElapsed, TimerTick},
      {kParts, RightClick, PartsListMenuRequested},
      {kCover, LeftButtonDown, CoverPictureLeftPressed},
      {kCover, RightButtonDown, CoverPictureRightPressed},
      {kFace, LeftButtonDown, FacePictureLeftPressed},
      {kFace, RightButtonDown, FacePictureRightPressed},
      {kLoginButton, Clicked, LoginButtonClicked},
      {kQrButton, Clicked, CancelLoginClicked},
      {kMemberState, LeftButtonDown, AccountLabelPressed},
      {kSaveCoverItem, MenuItemSelected, SaveCoverSelected},
      {kSaveFaceItem, MenuItemSelected, SaveFaceSelected},
      {kCopyUrlItem, MenuItemSelected, CopyUrlSelected},
  };
}

} // namespace

// At 50, 50 and 764 by 770, the status line's bottom at 760 stays inside the window's height.
WindowDefinition Definition() {
  return {
      .name = kWindow,
      .caption = "Orvane"_gbk,
      .place = {50, 50, 764, 770},
      .icon = WindowIconPicture(),
      .controls = Controls(),
      .menus = Menus(),
      .bindings = Bindings(),
  };
}

} // namespace main_window
