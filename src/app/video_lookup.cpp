#include "app/video_lookup.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/newest_run.h"
#include "app/quality_label.h"
#include "app/service_user_agent.h"
#include "app/session_cookie.h"
#include "app/settings.h"
#include "app/video_address.h"
#include "app/video_page.h"
#include "platform/gui/list_view.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/wininet/http_reader.h"
#include "script/json_document.h"
#include "text/code_pages.h"
#include "text/value_text.h"
#include "web/winhttp_object_fetch.h"
#include "web/wininet_fetch.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace main_window;

ControlRef Control(const char* name) { return {kWindow, name}; }

// Parses an API answer (UTF-8) into the document; a failed request leaves it null.
void ParseAnswer(JsonDocument& document, const Bytes& answer) {
  document.Parse(Utf8BytesToGbk(answer));
}

Bytes FetchPicture(const Text& address) { return WinInetFetch(HttpsAddress(address)); }

Text PlayAddressUrl(const Text& cid, const Text& videoId, const Text& quality) {
  return "https://" + ProgramSettings().apiHost + "/x/player/playurl?cid=" + cid +
         "&bvid=" + videoId + "&qn=" + quality;
}

// Shows what the page says about the video and its uploader; false once superseded.
bool ShowPage(const NewestRun& run, const Text& page) {
  const VideoPageFacts facts = CutVideoPage(page);
  if (!run.Current()) return false;
  const Bytes cover = FetchPicture(facts.coverAddress);
  const bool shown = run.Write([&] {
    SetControlProperty(Control(kCover), property::kContent, cover);
    SetControlProperty(Control(kSaveCoverItem), property::kMenuItemDisabled, false);
    SetControlProperty(Control(kTitle), property::kText, facts.title);
    run.SetState(AppText::VideoTitle, GetControlText(Control(kTitle), property::kText));
  });
  if (!shown) return false;
  const Bytes face =
      FetchPicture("https://" + ProgramSettings().imageHost + "/bfs/face/" + facts.faceFile);
  return run.Write([&] {
    SetControlProperty(Control(kFace), property::kContent, face);
    SetControlProperty(Control(kSaveFaceItem), property::kMenuItemDisabled, false);
    SetControlProperty(Control(kUploader), property::kLabelColour, facts.annualMember ? 255 : 0);
    SetControlProperty(Control(kUploader), property::kText, facts.uploader);
    run.SetState(AppText::UploaderName, GetControlText(Control(kUploader), property::kText));
    SetControlProperty(Control(kSignature), property::kText, facts.signature);
  });
}

// Asks for the part's stream at the current quality and fills its row; false once superseded.
// The session cookie goes with the request, and the answer's cookies are merged into it, unless
// a login has set another cookie meanwhile. An answer without a quality keeps the code asked for;
// the label is always the one of the code kept.
bool FillStream(const NewestRun& run, JsonDocument& document, int row, const Text& videoId,
                bool keepSessdataOnly) {
  Text cid;
  if (!run.Write([&] { cid = ListGetCell(Control(kParts), row, 2); })) return false;
  const Text asked = Globals().Get(AppText::QualityCode);
  const Text url = PlayAddressUrl(cid, videoId, asked);
  if (!run.SetState(AppText::RequestUrl, url)) return false;
  const Text sent = Globals().Get(AppText::SessionCookie);
  CookieText cookie = sent;
  ParseAnswer(document, WinHttpObjectFetch(url, 0, {}, &cookie, nullptr, kServiceUserAgent));
  if (keepSessdataOnly) cookie = SessdataPairOnly(cookie);
  const Text granted = document.GetText("data.quality");
  const Text quality = granted.empty() ? asked : granted;
  return run.Write([&] {
    run.ReplaceState(AppText::SessionCookie, sent, cookie);
    run.SetState(AppText::QualityCode, quality);
    run.SetState(AppText::QualityLabel, QualityLabelFor(quality));
    ListSetCell(Control(kParts), row, 4, document.GetText("data.durl[0].url"));
    ListSetCell(Control(kParts), row, 3,
                Globals().Get(AppText::QualityLabel) + " " + document.GetText("data.format"));
  });
}

// Lists the parts of the view answer and then fills in their streams; false once superseded.
bool ShowParts(const NewestRun& run, JsonDocument& document, const Text& videoId) {
  const int count = document.GetCount("data.pages");
  if (count <= 1) {
    const bool listed = run.Write([&] {
      ListAppendRow(Control(kParts), "");
      ListSetCell(Control(kParts), 0, 2, document.GetText("data.cid"));
      ListSetCell(Control(kParts), 0, 1, document.GetText("data.title"));
      ListSetCell(Control(kParts), 0, 0, "1");
    });
    document.Clear();
    return listed && FillStream(run, document, 0, videoId, false);
  }
  const bool listed = run.Write([&] {
    for (int i = 1; i <= count; ++i) {
      const Text element = "data.pages[" + ToText(i - 1) + "]";
      ListAppendRow(Control(kParts), ToText(i));
      ListSetCell(Control(kParts), i - 1, 2, document.GetText(element + ".cid"));
      ListSetCell(Control(kParts), i - 1, 1, document.GetText(element + ".part"));
    }
  });
  if (!listed) return false;
  for (int row = 0; row < count; ++row)
    if (!FillStream(run, document, row, videoId, true)) return false;
  return true;
}

} // namespace

void FetchVideoThread(std::intptr_t) { FetchVideo(); }

void FetchVideo() {
  const NewestRun run(RunKind::Lookup);
  JsonDocument document;
  const bool started = run.Write([] {
    SetControlProperty(Control(kFetchButton), property::kDisabled, true);
    SetControlProperty(Control(kDownloadButton), property::kDisabled, true);
    SetControlProperty(Control(kFetchButton), property::kContent, "获取中..."_gbk);
    SetControlProperty(Control(kDownloadButton), property::kContent, "获取中..."_gbk);
    ListDeleteAll(Control(kParts));
  });
  if (!started) return;

  const Settings& settings = ProgramSettings();
  const VideoAddress address =
      DeriveVideoAddress(GetControlText(Control(kInput), property::kText), settings.webHost);
  if (!run.SetState(AppText::PageUrl, address.pageUrl)) return;
  const Text page = Utf8TextToGbk(ToText(HttpGetBytes(address.pageUrl)));
  if (!ShowPage(run, page)) return;

  const Text viewUrl =
      "https://" + settings.apiHost + "/x/web-interface/view?bvid=" + address.videoId;
  if (!run.SetState(AppText::RequestUrl, viewUrl)) return;
  // The view request carries the settings' cookie; a copy, so the client's merge stays here.
  CookieText viewCookie = settings.defaultCookie;
  ParseAnswer(document,
              WinHttpObjectFetch(viewUrl, 0, {}, &viewCookie, nullptr, kServiceUserAgent));
  if (!ShowParts(run, document, address.videoId)) return;

  run.Write([] {
    SetControlProperty(Control(kFetchButton), property::kDisabled, false);
    SetControlProperty(Control(kFetchButton), property::kContent, "获取"_gbk);
    SetControlProperty(Control(kDownloadButton), property::kDisabled, false);
    SetControlProperty(Control(kDownloadButton), property::kContent, "下载选中视频"_gbk);
  });
}

void StartLookupAtPickedQuality() {
  // The codes of the selector's items, in their order: three for everyone, three for members.
  static const char* const kCodes[] = {"80", "74", "64", "112", "116", "120"};
  // Until an item is picked the selector shows its start text, which is the first item's.
  const int item = std::max(1, GetControlInt(Control(kQuality), property::kText));
  Globals().Supersede(RunKind::Lookup);
  if (item <= static_cast<int>(std::size(kCodes)))
    Globals().Set(AppText::QualityCode, kCodes[item - 1]);
  StartThread(FetchVideoThread);
}
