/*
 * Defines the cookie help window's controls and binds its events to three handlers. When the
 * window is created, the picture box gets the Chrome picture and the frame gets the main window's
 * icon. A resize moves and sizes the picture, and the button swaps between the two help pictures.
 * The picture box is defined with the other-browsers picture, which the created handler replaces.
 */
#include "app/cookie_help_window.h"

#include "app/main_window.h"
#include "app/resources.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"

namespace cookie_help_window {

namespace {

// The width given in the definition. HelpWindowResized compares the live width with it to choose
// between the defined layout and a stretched one.
constexpr int kDefinedWidth = 801;
constexpr int kPictureLeft = 24;

ControlRef Control(const char* name) { return {kWindow, name}; }

void PlacePicture(int top, int width, int height) {
  SetControlProperty(Control(kPicture), property::kTop, top);
  SetControlProperty(Control(kPicture), property::kWidth, width);
  SetControlProperty(Control(kPicture), property::kHeight, height);
}

} // namespace

WindowDefinition Definition() {
  using enum ControlKind;
  using enum ControlEvent;
  return {
      .name = kWindow,
      .place = {50, 50, kDefinedWidth, 736},
      .controls =
          {
              {.name = kSteps,
               .kind = EditBox,
               .place = {kPictureLeft, 48, 616, 152},
               .text = "1.用任意chrome浏览器打开B站\r\n2.没登陆的登陆\r\n3.按F12打开开发者工具\r\n"
                       "4.选择network，点击启动（火狐是“网络”，自动启动）\r\n"
                       "5.随便点击一个B站网站，比如我的主页\r\n"
                       "6.随便抓一个跟B站有关的包，查看COOKIES\r\n7.复制SESSDATA部分"_gbk,
               .multiLine = true},
              {.name = kPicture,
               .kind = PictureBox,
               .place = {kPictureLeft, 192, 736, 488},
               .picture = OtherBrowsersHelpPicture()},
              {.name = kOtherBrowserButton,
               .kind = Button,
               .place = {256, 688, 152, 40},
               .text = "其他浏览器"_gbk},
              {.name = kFrame, .kind = WindowEx, .place = {0, 0, 48, 48}},
          },
      .bindings =
          {
              {kWindow, Created, HelpWindowCreated},
              {kWindow, PositionChanged, HelpWindowResized},
              {kOtherBrowserButton, Clicked, OtherBrowserClicked},
          },
  };
}

void HelpWindowCreated() {
  SetControlProperty(Control(kPicture), property::kContent, ChromeHelpPicture());
  SetControlProperty(
      Control(kFrame), property::kFrameIcon,
      GetControlBytes({main_window::kWindow, main_window::kWindow}, property::kWindowIcon));
}

// Only a window wider than its definition gives the picture more room; the left edge stays.
void HelpWindowResized() {
  const int width = GetControlInt(Control(kWindow), property::kWidth);
  const int height = GetControlInt(Control(kWindow), property::kHeight);
  // For a window 1000 wide and 800 high, the picture goes to top 70 and becomes 950 by 700. At a
  // width of 801 or less, it returns to its defined top of 192 and size of 736 by 488.
  if (width <= kDefinedWidth) PlacePicture(192, 736, 488);
  else PlacePicture(70, width - 50, height - 100);
}

void OtherBrowserClicked() {
  // The shown picture is identified by comparing the box's content bytes with the Chrome picture,
  // so any other content counts as the other-browsers picture and the click brings Chrome back.
  const bool showingFirst =
      GetControlBytes(Control(kPicture), property::kContent) == ChromeHelpPicture();
  SetControlProperty(Control(kPicture), property::kContent,
                     showingFirst ? OtherBrowsersHelpPicture() : ChromeHelpPicture());
}

} // namespace cookie_help_window
