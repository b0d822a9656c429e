#include "app/main_window_handlers.h"

#include "app/account_query.h"
#include "app/app_state.h"
#include "app/cookie_file.h"
#include "app/engine_start.h"
#include "app/main_window.h"
#include "app/safe_file_name.h"
#include "app/video_lookup.h"
#include "platform/fs/file_operations.h"
#include "platform/fs/shell_open.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/colour.h"
#include "platform/gui/combobox_ex.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/list_view.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/random_numbers.h"

namespace {

using namespace main_window;

ControlRef Control(const char* name) { return {kWindow, name}; }

// Offers the picture's bytes, as the box holds them, for saving under a name proposed from the
// stem and the ending. A cancelled dialog ends the save, and a box without a picture (a lookup
// whose fetch failed) has nothing to save: nothing is written, and a file chosen in the dialog
// stays as it was.
void SavePicture(const Text& stem, const Text& ending, const char* pictureBox) {
  SetControlProperty(Control(kSaveDialog), property::kContent, SafeFileName(stem, ending));
  if (!OpenFileDialog(Control(kSaveDialog))) return;
  const Bytes picture = GetControlBytes(Control(pictureBox), property::kContent);
  if (picture.empty()) return;
  WriteBytesToFile(GetControlText(Control(kSaveDialog), property::kContent), picture);
}

} // namespace

void MainWindowCreated() {
  SetControlProperty(Control(kFrame), property::kFrameIcon,
                     GetControlBytes(Control(kWindow), property::kWindowIcon));
  BeginEngineStart();
  Globals().Set(AppText::QualityCode, "80");
  LoadSessionCookie();
  ComboInsertItem(Control(kQuality), "1080P", 1);
  ComboInsertItem(Control(kQuality), "720P60", 2);
  ComboInsertItem(Control(kQuality), "720P", 3);
  StartThread(QueryAccountThread);
}

void MainWindowDestroying() { SaveSessionCookie(); }

void FetchButtonClicked() { StartThread(FetchVideoThread); }

void QualityChanged() { StartLookupAtPickedQuality(); }

void TitleClicked() {
  const Text caption = GetControlText(Control(kTitle), property::kText);
  if (caption != "这里是视频标题"_gbk && !caption.empty())
    OpenUrlInBrowser(Globals().Get(AppText::PageUrl));
}

void TimerTick() {
  SeedRandom();
  const int red = RandomInRange(0, 255);
  const int green = RandomInRange(0, 255);
  const int blue = RandomInRange(0, 255);
  SetControlProperty(Control(kStatusLine), property::kTransparentLabelColour,
                     RgbColor(red, green, blue));
}

void CopyUrlSelected() {
  const int row = GetControlInt(Control(kParts), property::kFirstSelectedRow);
  const Text url = ListGetCell(Control(kParts), row, 4);
  // With no row (or no address) there is nothing to copy: the user's clipboard is kept and the
  // copy is reported as failed.
  if (!url.empty() && SetClipboardText(url) == 1)
    ShowMessageDialog({.title = "恭喜！"_gbk, .message = "复制成功！ :"_gbk});
  else ShowMessageDialog({.title = "警告！"_gbk, .message = "复制失败！ :"_gbk});
}

void SaveCoverSelected() {
  SavePicture(Globals().Get(AppText::VideoTitle), "封面.jpg"_gbk, kCover);
}

void SaveFaceSelected() {
  SavePicture(Globals().Get(AppText::UploaderName), "头像.jpg"_gbk, kFace);
}

void CoverPictureLeftPressed() { PopupMenu(Control(kCoverMenu)); }
void CoverPictureRightPressed() { PopupMenu(Control(kCoverMenu)); }
void FacePictureLeftPressed() { PopupMenu(Control(kFaceMenu)); }
void FacePictureRightPressed() { PopupMenu(Control(kFaceMenu)); }
void PartsListMenuRequested() { PopupMenu(Control(kListMenu)); }
