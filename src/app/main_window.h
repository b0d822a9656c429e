/*
 * Names every control, menu and menu item that code outside the definition reaches. Handlers
 * address a control as the pair of kWindow and one of these names, and Definition gives the
 * controls the very same constants, so a name changed here changes both sides at once.
 */
#pragma once
// The main window: its definition and the names of its controls, menus and menu items.

#include "platform/gui/window_definition.h"

namespace main_window {

// The first half of every control reference, and the name that IsWindowOpen is asked about to
// learn whether the window still stands.
inline constexpr const char* kWindow = "MainWindow";

inline constexpr const char* kInput = "编辑框1"; // video id or video link
inline constexpr const char* kFetchButton = "按钮1";
inline constexpr const char* kTitle = "标题"; // the kit's clickable label
inline constexpr const char* kCover = "图片框1";
inline constexpr const char* kLoginButton = "按钮4";
inline constexpr const char* kFace = "图片框2";
inline constexpr const char* kUploader = "UP主";
inline constexpr const char* kSignature = "标签4";
// Its column 4 holds a part's download address, which the copy item reads from the first selected
// row.
inline constexpr const char* kParts = "超级列表框1";
inline constexpr const char* kQuality = "组合框EX1";
inline constexpr const char* kDownloadButton = "按钮2";
// Recoloured at random by each timer tick.
inline constexpr const char* kStatusLine = "透明标签2";
inline constexpr const char* kQrPicture = "QR";
inline constexpr const char* kQrButton = "按钮3";
inline constexpr const char* kQrHeading = "标签5";
inline constexpr const char* kAccountBox = "分组框1";
inline constexpr const char* kAccountFace = "图片框3";
inline constexpr const char* kAccountName = "透明标签1";
inline constexpr const char* kMemberState = "透明标签3";
inline constexpr const char* kTimer = "时钟1";
// Its content carries the proposed file name into the dialog and the chosen path back out.
inline constexpr const char* kSaveDialog = "通用对话框1";
inline constexpr const char* kFrame = "窗口EX1";

inline constexpr const char* kFaceMenu = "FaceMenu";
inline constexpr const char* kCoverMenu = "CoverMenu";
inline constexpr const char* kListMenu = "ListMenu";
inline constexpr const char* kSaveFaceItem = "SaveFaceItem";
inline constexpr const char* kSaveCoverItem = "SaveCoverItem";
inline constexpr const char* kCopyUrlItem = "CopyUrlItem";

// Builds a fresh definition on each call.
WindowDefinition Definition();

} // namespace main_window
