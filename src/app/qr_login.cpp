#include "app/qr_login.h"

#include "app/account_query.h"
#include "app/app_state.h"
#include "app/cookie_file.h"
#include "app/main_window.h"
#include "app/service_user_agent.h"
#include "app/settings.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/thread_stop.h"
#include "platform/qrcode/qr_picture.h"
#include "script/json_document.h"
#include "text/code_pages.h"
#include "text/cutting.h"
#include "web/winhttp_api_fetch.h"
#include "web/wininet_fetch.h"

namespace {

using namespace main_window;

constexpr HttpMethod kPost = 1;
constexpr int kPollPeriodMs = 500;

ControlRef Control(const char* name) { return {kWindow, name}; }

void ShowQrPanel(bool visible) {
  for (const char* control : {kQrPicture, kQrButton, kQrHeading})
    SetControlProperty(Control(control), property::kVisible, visible);
}

// The login requests receive the session cookie, so they go over https.
Text LoginAddress(const char* path) { return "https://" + ProgramSettings().loginHost + path; }

// One worker at a time: a new one stops the one before it.
void StartQrWorker() {
  KillThread(Globals().LoginThread());
  ThreadHandle handle = Globals().LoginThread();
  StartThread(QrLoginThread, 0, &handle);
  Globals().SetLoginThread(handle);
}

} // namespace

void LoginButtonClicked() {
  ShowQrPanel(true);
  StartQrWorker();
}

void CancelLoginClicked() {
  if (GetControlText(Control(kQrButton), property::kContent) == "取消登陆"_gbk) {
    ShowQrPanel(false);
    KillThread(Globals().LoginThread());
    return;
  }
  StartQrWorker();
}

void KillThread(ThreadHandle handle) { RequestThreadStop(handle); }

void QrLoginThread(std::intptr_t) { QrLogin(); }

void QrLogin() {
  JsonDocument document;
  if (CurrentThreadStopRequested()) return;
  document.Parse(Utf8BytesToGbk(WinInetFetch(LoginAddress("/qrcode/getLoginUrl"))));
  const Text url = document.GetText("data.url");
  const Text postText = "oauthKey=" + document.GetText("data.oauthKey");
  // The picture is made here: the login URL and its key go to no one else. Once it is shown,
  // the button cancels this login, also after an expired code was refreshed.
  SetControlProperty(Control(kQrPicture), property::kContent, MakeQrCodePicture(url));
  SetControlProperty(Control(kQrButton), property::kContent, "取消登陆"_gbk);

  const Text pollAddress = LoginAddress("/qrcode/getLoginInfo");
  Text code;
  do {
    if (CurrentThreadStopRequested()) return;
    // Every answer's cookie pairs are added to the session cookie, as they come.
    Text newPairs;
    document.Parse(
        WinHttpApiFetch(pollAddress, kPost, postText, nullptr, &newPairs, kServiceUserAgent));
    if (!RunUnlessCurrentThreadStopped([&] { Globals().Append(AppText::SessionCookie, newPairs); }))
      return;
    code = document.GetText("code");
    if (document.GetText("data") == "-2") {
      ShowMessageDialog(
          {.title = "提示 :"_gbk, .message = "二维码超时！"_gbk, .buttons = {"好的"_gbk}});
      SetControlProperty(Control(kQrButton), property::kContent, "刷新二维码"_gbk);
      return;
    }
    DelayWithEvents(kPollPeriodMs);
  } while (code != "0");

  if (CurrentThreadStopRequested()) return;
  ShowMessageDialog({.title = "提示 :"_gbk, .message = "登陆成功！"_gbk, .buttons = {"好的"_gbk}});
  // The SESSDATA pair that came last, with the pairs that followed it.
  const bool cut = RunUnlessCurrentThreadStopped([] {
    Text cookie;
    do cookie = Globals().Get(AppText::SessionCookie);
    while (!Globals().Replace(AppText::SessionCookie, cookie,
                              "SESSDATA=" + TextRightOfLast(cookie, "SESSDATA=")));
  });
  if (!cut) return;
  ProgramCookieStore().NoteLogin();
  ShowQrPanel(false);
  QueryAccount();
}
