#include "app/cookie_login.h"

#include "app/account_query.h"
#include "app/app_state.h"
#include "app/cookie_file.h"
#include "app/cookie_help_window.h"
#include "app/main_window.h"
#include "app/typed_text.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "text/search.h"

namespace {

constexpr int kConfirm = 1;
constexpr int kHowToCopy = 3;

// The help window ends with copying the value of SESSDATA, so an entry without "=" is that value.
// A pair or a whole cookie line is used as entered, and so is an entry of nothing but blanks.
Text CookieOfEntry(const Text& entry) {
  const Text value = WithoutBlanksAround(entry);
  if (value.empty() || FindText(entry, "=") != -1) return entry;
  return "SESSDATA=" + value;
}

} // namespace

void AccountLabelPressed() { PromptCookieLogin(); }

void PromptCookieLogin() {
  const ControlRef window{main_window::kWindow, main_window::kWindow};
  Text typed;
  const int pressed = ShowInputDialog({.icon = GetControlBytes(window, property::kWindowIcon),
                                       .title = "COOKIES方法登陆:"_gbk,
                                       .prompt = "COOKIES(只需要SESSDATA):"_gbk,
                                       .buttons = {"确定"_gbk, "取消"_gbk, "如何提取cookies"_gbk},
                                       .initialText = "SESSDATA=\"\""_gbk},
                                      &typed);
  if (pressed == kConfirm) {
    Globals().Set(AppText::SessionCookie, CookieOfEntry(typed));
    StartThread(QueryAccountThread);
    ProgramCookieStore().NoteLogin();
  } else if (pressed == kHowToCopy) {
    LoadWindow(cookie_help_window::Definition(), true);
  }
}
