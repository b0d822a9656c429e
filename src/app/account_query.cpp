#include "app/account_query.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/newest_run.h"
#include "app/settings.h"
#include "app/video_lookup.h"
#include "platform/gui/colour.h"
#include "platform/gui/combobox_ex.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/thread_stop.h"
#include "platform/wininet/http_reader.h"
#include "script/json_document.h"
#include "text/code_pages.h"
#include "web/wininet_fetch.h"

namespace {

using namespace main_window;

constexpr int kRed = 255;
constexpr int kBlack = 0;

ControlRef Control(const char* name) { return {kWindow, name}; }

void ShowMembership(const Text& state, int colour) {
  SetControlProperty(Control(kMemberState), property::kTransparentLabelColour, colour);
  SetControlProperty(Control(kMemberState), property::kText, state);
  SetControlProperty(Control(kAccountName), property::kTransparentLabelColour, colour);
}

void RemoveMemberQualities() {
  for (int position : {6, 5, 4}) ComboDeleteItem(Control(kQuality), position);
}

// The member items stand at positions 4 to 6 once, however often a member is accepted; a member
// item that was picked stays picked.
void OfferMemberQualities() {
  const int picked = GetControlInt(Control(kQuality), property::kText);
  RemoveMemberQualities();
  ComboInsertItem(Control(kQuality), "1080P+", 4);
  ComboInsertItem(Control(kQuality), "1080P60", 5);
  ComboInsertItem(Control(kQuality), "4K", 6);
  if (picked >= 4) SetControlProperty(Control(kQuality), property::kText, picked);
}

// Shows the answer in the account box and fits the quality selector to the membership. An
// accepted cookie looks the video in the input box up again, at the quality the selector shows:
// the quality that earlier answers granted may have been a guest's.
void ShowAccount(JsonDocument& document, const Bytes& face) {
  SetControlProperty(Control(kAccountFace), property::kContent, face);
  SetControlProperty(Control(kAccountName), property::kText, document.GetText("data.name"));
  if (document.GetText("code") != "0") {
    SetControlProperty(Control(kMemberState), property::kText, "点我COOKIES方式登陆"_gbk);
    SetControlProperty(Control(kAccountName), property::kText, "请检查COOKIES格式是否正确"_gbk);
    return;
  }
  if (document.GetText("data.vip.status") == "0") {
    ShowMembership("非会员"_gbk, kBlack);
    RemoveMemberQualities();
  } else {
    ShowMembership("大会员"_gbk, kRed);
    OfferMemberQualities();
  }
  StartLookupAtPickedQuality();
}

} // namespace

void QueryAccountThread(std::intptr_t) {
  // The query's first request loads the HTTP library, which would compete with the window's
  // showing at the start; asking the window's thread first lets the query go on once it is shown.
  (void)IsWindowOpen(main_window::kWindow);
  QueryAccount();
}

void QueryAccount() {
  // A query begun later, for a newer cookie, replaces this one: from then on its answer changes
  // neither the window nor the cookie.
  const NewestRun run(RunKind::AccountQuery);
  JsonDocument document;
  if (CurrentThreadStopRequested()) return;
  // The request carries the session cookie, so it goes over https. The merge with the answer's
  // cookies is kept only while no one has set a newer cookie meanwhile.
  const Text sent = Globals().Get(AppText::SessionCookie);
  CookieText cookie = sent;
  const Bytes answer =
      WinInetFetch("https://" + ProgramSettings().apiHost + "/x/space/myinfo", 0, {}, &cookie);
  if (!RunUnlessCurrentThreadStopped(
          [&] { run.ReplaceState(AppText::SessionCookie, sent, cookie); }))
    return;
  document.Parse(Utf8BytesToGbk(answer));
  if (!run.Current()) return;
  const Bytes face = HttpGetBytes(document.GetText("data.face"));
  run.Write([&] { ShowAccount(document, face); });
}
