// The lookup, end to end: the main window against the local double of the service.

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app_window_test.h"
#include "login_test_support.h"
#include "platform/gui/list_view.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/gbk_utf8.h"
#include "support/answer_gate.h"
#include "support/modal_answer.h"
#include "support/service_double.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace main_window;
using app_test::Find;
using testing_support::ExampleVideo;
using testing_support::MakeResponse;
using testing_support::PlayAnswerRule;
using testing_support::QueryValue;
using testing_support::ReceivedRequest;
using testing_support::ServiceDouble;
using testing_support::ServiceFault;
using testing_support::ServiceHost;
using testing_support::ServiceVideo;
using testing_support::WaitUntil;

// SetUp adds this video to the double, and LookUp types it when it is given no input.
constexpr char kDefaultId[] = "BV1hD4y1X7Rm";

// Every control the tests touch lives in the main window, so only the control's name varies.
ControlRef Control(const char* name) { return {kWindow, name}; }

// Copies the string byte for byte, so a picture body the double serves can be compared with what a
// picture control holds.
Bytes AsBytes(const std::string& bytes) { return Bytes(bytes.begin(), bytes.end()); }

using Gate = testing_support::AnswerGate;

// Each test starts with the main window open and a double, service_, that already knows kDefaultId
// with one part. The double records every request in the order it arrived, and the helpers below
// filter that record.
class VideoLookup : public app_test::MainWindowTest {
protected:
  void SetUp() override {
    app_test::MainWindowTest::SetUp();
    // After a fatal failure in the base set-up the test cannot run, so the double is left
    // untouched.
    if (HasFatalFailure()) return;
    service_.AddVideo(ExampleVideo(kDefaultId, 1));
  }

  // Types the input, presses "获取" and waits until the lookup has given the buttons back.
  void LookUp(const Text& input = kDefaultId) {
    // The text is set as a control property rather than typed, so no key events reach the box.
    SetControlProperty(Control(kInput), property::kText, input);
    StartWithButton();
    ASSERT_TRUE(WaitUntil([this] { return Finished(); })) << "the lookup did not end";
  }
  // Emptying the caption makes Finished false until the lookup writes it again, so a wait cannot
  // end early on the state the previous lookup left behind.
  void StartWithButton() {
    // The download button reads "下载选中视频" only once a lookup has ended.
    SetControlProperty(Control(kDownloadButton), property::kContent, Text());
    QTest::mouseClick(Find<QAbstractButton>(kWindow, kFetchButton), Qt::LeftButton);
  }
  bool Finished() const {
    // Both buttons must be enabled and show their resting captions. The captions are compared as
    // GBK text, the form in which the controls hold them.
    return !AsBool(GetControlProperty(Control(kFetchButton), property::kDisabled)) &&
           !AsBool(GetControlProperty(Control(kDownloadButton), property::kDisabled)) &&
           GetControlText(Control(kFetchButton), property::kContent) == "获取"_gbk &&
           GetControlText(Control(kDownloadButton), property::kContent) == "下载选中视频"_gbk;
  }

  // Picks an item of the quality selector as the user does.
  static void PickQuality(int item) {
    // Items are counted from 1, as the selector shows them. setCurrentIndex does not emit
    // activated, so the signal is emitted by hand to run the same handler a user's pick runs.
    auto* combo = Find<QComboBox>(kWindow, kQuality);
    combo->setCurrentIndex(item - 1);
    emit combo->activated(item - 1);
  }
  // Rows and columns count from 0. Column 0 is the part's number, 1 its title, 2 its cid, 3
  // quality label and format, and 4 the stream address.
  static Text Cell(int row, int column) { return ListGetCell(Control(kParts), row, column); }
  // The name that the download button proposes for the row; the save dialog is then cancelled.
  static QString ProposedDownloadName(int row) {
    // Selecting the row first gives the download button a part to name.
    auto* list = Find<QTreeWidget>(kWindow, kParts);
    list->setCurrentItem(list->topLevelItem(row));
    QString proposed;
    // The answer is registered before the click because the modal dialog runs inside the click.
    // The name is read from the dialog's file name box, and closing the dialog cancels the save.
    testing_support::AnswerNextModal([&proposed](QWidget* dialog) {
      proposed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      dialog->close();
    });
    QTest::mouseClick(Find<QAbstractButton>(kWindow, kDownloadButton), Qt::LeftButton);
    return proposed;
  }
  // Counts rows until the first one whose number cell is empty.
  static int RowCount() {
    int rows = 0;
    while (!Cell(rows, 0).empty()) ++rows;
    return rows;
  }
  static Text Shown(const char* control) {
    return GetControlText(Control(control), property::kText);
  }
  // What reached the double, without the account query of the window's start.
  std::vector<testing_support::ServiceRequest> LookupRequests() const {
    // Drops every "/x/space/myinfo" request, whatever its host, and keeps the arrival order.
    std::vector<testing_support::ServiceRequest> lookups;
    for (const auto& request : service_.Requests())
      if (request.request.target != "/x/space/myinfo") lookups.push_back(request);
    return lookups;
  }
  std::vector<ReceivedRequest> LookupRequests(ServiceHost host) const {
    // Narrows the record to one host and keeps only the bare requests.
    std::vector<ReceivedRequest> lookups;
    for (const auto& request : LookupRequests())
      if (request.host == host) lookups.push_back(request.request);
    return lookups;
  }
  std::vector<ReceivedRequest> PlayRequests() const {
    // Play-address requests are the API host's targets that begin with "/x/player/playurl".
    std::vector<ReceivedRequest> plays;
    for (const auto& request : LookupRequests(ServiceHost::Api))
      if (request.target.starts_with("/x/player/playurl")) plays.push_back(request);
    return plays;
  }
  // Holds the first play-address answer back until the gate opens; all grant what they are asked.
  std::shared_ptr<Gate> HoldFirstPlayAnswer() {
    // The counter is shared by every copy of the handler, so only the first request of the whole
    // test waits at the gate; later ones are answered at once.
    auto gate = std::make_shared<Gate>();
    auto plays = std::make_shared<std::atomic<int>>(0);
    service_.Route(ServiceHost::Api, "/x/player/playurl",
                   [gate, plays](const ReceivedRequest& request) {
                     // Pass marks the arrival that the test waits for with Arrived, and holds this
                     // answer until the test calls Open.
                     if (++*plays == 1) gate->Pass();
                     testing_support::PlayGrant grant;
                     // The grant echoes the asked qn. atoi gives 0 when the target has no qn.
                     grant.quality = std::atoi(QueryValue(request.target, "qn").c_str());
                     grant.streamUrl = "https://127.0.0.1:1/stream";
                     return MakeResponse(200, "OK", {}, testing_support::PlayAnswer(grant));
                   });
    return gate;
  }
  // Builds the stream address the double's answers carry. For example, cid "123" at quality 80
  // gives "/upgcxcode/123/123-1-80.mp4" with the fixed query, on the stream host's address.
  std::string StreamUrl(const std::string& cid, int quality, const char* extension = ".mp4") {
    return service_.Url(ServiceHost::Stream, "/upgcxcode/" + cid + "/" + cid + "-1-" +
                                                 std::to_string(quality) + extension +
                                                 "?deadline=1660852684&gen=playurlv2&upsig=b959b8");
  }
};

TEST_F(VideoLookup, ShowsTheVideoItsUploaderAndItsOnePart) {
  ServiceVideo video = ExampleVideo("BV1single", 1);
  video.title = "单P视频";
  video.parts[0].title = "单P视频";
  video.uploader = "某UP主";
  video.signature = "个性签名";
  service_.AddVideo(video);
  LookUp("BV1single");

  // The shown title carries a suffix that video.title lacks, so it comes from the fetched page
  // rather than from the part list.
  EXPECT_EQ(Shown(kTitle), "单P视频_哔哩哔哩_bilibili"_gbk);
  EXPECT_EQ(Shown(kUploader), "某UP主"_gbk);
  EXPECT_EQ(Shown(kSignature), "个性签名"_gbk);
  // Colour 0 is the one shown for an uploader who is not an annual member.
  EXPECT_EQ(GetControlInt(Control(kUploader), property::kLabelColour), 0);
  EXPECT_EQ(GetControlBytes(Control(kCover), property::kContent), AsBytes(video.cover));
  EXPECT_EQ(GetControlBytes(Control(kFace), property::kContent), AsBytes(video.face));
  // Both save items are enabled once the lookup has ended.
  EXPECT_FALSE(AsBool(GetControlProperty(Control(kSaveCoverItem), property::kMenuItemDisabled)));
  EXPECT_FALSE(AsBool(GetControlProperty(Control(kSaveFaceItem), property::kMenuItemDisabled)));

  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "单P视频"_gbk);
  EXPECT_EQ(Cell(0, 2), video.parts[0].cid);
  // The label and the format of the granted quality, joined by a space.
  EXPECT_EQ(Cell(0, 3), "1080P mp4");
  EXPECT_EQ(Cell(0, 4), StreamUrl(video.parts[0].cid, 80));

  const std::string web = service_.HostAndPort(ServiceHost::Web);
  // The page address uses the double's web host and port, because the settings point the program
  // at the double.
  EXPECT_EQ(Globals().Get(AppText::PageUrl), "https://" + web + "/video/BV1single");
  EXPECT_EQ(Globals().Get(AppText::VideoTitle), "单P视频_哔哩哔哩_bilibili"_gbk);
  EXPECT_EQ(Globals().Get(AppText::UploaderName), "某UP主"_gbk);
  EXPECT_EQ(Globals().Get(AppText::QualityCode), "80");
  EXPECT_EQ(Globals().Get(AppText::QualityLabel), "1080P");
  // For a single part, the last play-address request is that part's, at the default code 80.
  EXPECT_EQ(Globals().Get(AppText::RequestUrl),
            "https://" + service_.HostAndPort(ServiceHost::Api) +
                "/x/player/playurl?cid=" + video.parts[0].cid + "&bvid=BV1single&qn=80");
}

TEST_F(VideoLookup, ListsEveryPartBeforeAskingForTheirStreams) {
  const ServiceVideo video = ExampleVideo("BV1three", 3);
  service_.AddVideo(video);
  LookUp("BV1three");

  ASSERT_EQ(RowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(row, 0), std::to_string(row + 1));
    EXPECT_EQ(Cell(row, 1), Utf8ToGbk(video.parts[row].title));
    EXPECT_EQ(Cell(row, 2), video.parts[row].cid);
    EXPECT_EQ(Cell(row, 3), "1080P mp4");
    EXPECT_EQ(Cell(row, 4), StreamUrl(video.parts[row].cid, 80));
  }
  // The page, the two pictures and the view, then one play address per part, all over https.
  const auto requests = LookupRequests();
  // 7 = the page, the cover, the face and the view (4), plus one play address for each of the 3
  // parts.
  ASSERT_EQ(requests.size(), 7u);
  const std::pair<ServiceHost, std::string> expected[] = {
      {ServiceHost::Web, "/video/BV1three"},
      {ServiceHost::Image, ServiceDouble::CoverPath("BV1three")},
      {ServiceHost::Image, "/bfs/face/" + ServiceDouble::FaceFile("BV1three")},
      {ServiceHost::Api, "/x/web-interface/view?bvid=BV1three"},
      {ServiceHost::Api, "/x/player/playurl?cid=" + video.parts[0].cid + "&bvid=BV1three&qn=80"},
      {ServiceHost::Api, "/x/player/playurl?cid=" + video.parts[1].cid + "&bvid=BV1three&qn=80"},
      {ServiceHost::Api, "/x/player/playurl?cid=" + video.parts[2].cid + "&bvid=BV1three&qn=80"},
  };
  // Compared index by index, so the pictures must come before the view, and the play addresses
  // must follow in part order.
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].host, expected[i].first) << i;
    EXPECT_EQ(requests[i].request.target, expected[i].second) << i;
  }
}

TEST_F(VideoLookup, DerivesThePageAndTheVideoIdFromWhatWasTyped) {
  const std::string web = service_.HostAndPort(ServiceHost::Web);
  const struct {
    std::string input;
    std::string pageTarget; // what the web host was asked for; empty: nothing
    // A case with an empty id still sends a view request, with nothing after "bvid=".
    std::string videoId;
  } cases[] = {
      {kDefaultId, "/video/BV1hD4y1X7Rm", kDefaultId},
      {"https://" + web + "/video/BV1hD4y1X7Rm?spm_id_from=bilibili",
       "/video/BV1hD4y1X7Rm?spm_id_from=bilibili", kDefaultId},
      {web + "/video/BV1hD4y1X7Rm?spm_id_from=bilibili", "/video/BV1hD4y1X7Rm?spm_id_from=bilibili",
       kDefaultId},
      {"http://" + web + "/video/BV1hD4y1X7Rm?from=bilibili", "/video/BV1hD4y1X7Rm?from=bilibili",
       kDefaultId},
      {"https://" + web + "/video/BV1hD4y1X7Rm/?spm_id_from=333.1007.bilibili",
       "/video/BV1hD4y1X7Rm/?spm_id_from=333.1007.bilibili", kDefaultId},
      {"https://" + web + "/bilibili/video/BV1hD4y1X7Rm/", "/bilibili/video/BV1hD4y1X7Rm/",
       kDefaultId},
      {"https://" + web + "/?bilibili", "/?bilibili", ""},
      {"  BV1hD4y1X7Rm ", "/video/BV1hD4y1X7Rm", kDefaultId},
      {" https://" + web + "/video/BV1hD4y1X7Rm/?bilibili  ", "/video/BV1hD4y1X7Rm/?bilibili",
       kDefaultId},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.input);
    // Resetting between cases keeps the counts below to this lookup's requests alone.
    service_.Reset();
    LookUp(test.input);
    const auto pages = LookupRequests(ServiceHost::Web);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].target, test.pageTarget);
    // The kept page address has https even where the typed link had http, as in the fourth case.
    EXPECT_EQ(Globals().Get(AppText::PageUrl), "https://" + web + test.pageTarget);
    const auto api = LookupRequests(ServiceHost::Api);
    ASSERT_FALSE(api.empty());
    // The first API request of a lookup is the view, named by the derived id.
    EXPECT_EQ(api[0].target, "/x/web-interface/view?bvid=" + test.videoId);
  }
}

// A comment's share link ends in a fragment. Looked up at a picked quality, it asks for the same
// video at that quality as the bare id does, and lists the same rows.
TEST_F(VideoLookup, ALinkWithAFragmentListsWhatTheBareIdLists) {
  constexpr char kId[] = "BV1Nu4y1F7Hq";
  service_.AddVideo(ExampleVideo(kId, 2));
  // The double's host has no "bilibili" in its name, so the links carry it in their path.
  const std::string link = "https://" + service_.HostAndPort(ServiceHost::Web) + "/bilibili/video/";
  // Each link ends its id at "#", "/" or "?", so every input should reduce to kId.
  const std::string inputs[] = {
      kId,
      link + kId + "#reply5",
      link + kId + "/#reply5",
      link + kId + "?p=1#reply5",
      link + kId + "#reply5?x=1",
      std::string(kId) + "#reply5",
  };
  // The rows of the first input, the bare id, are the reference for all the others.
  std::vector<std::vector<Text>> bareIdRows;
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const std::size_t before = PlayRequests().size();
    SetControlProperty(Control(kInput), property::kText, input);
    SetControlProperty(Control(kDownloadButton), property::kContent, Text());
    // Picking a quality starts the lookup in place of the button. Item 2 asks for code 74, as the
    // loop below checks.
    PickQuality(2);
    ASSERT_TRUE(WaitUntil([this] { return Finished(); })) << "the lookup did not end";
    const auto plays = PlayRequests();
    // Two parts, so each lookup adds two play-address requests.
    ASSERT_EQ(plays.size(), before + 2);
    for (std::size_t i = before; i < plays.size(); ++i) {
      EXPECT_EQ(QueryValue(plays[i].target, "bvid"), kId) << plays[i].target;
      EXPECT_EQ(QueryValue(plays[i].target, "qn"), "74") << plays[i].target;
    }
    std::vector<std::vector<Text>> rows;
    for (int row = 0; row < RowCount(); ++row)
      rows.push_back({Cell(row, 0), Cell(row, 1), Cell(row, 2), Cell(row, 3), Cell(row, 4)});
    if (bareIdRows.empty()) bareIdRows = rows;
    EXPECT_EQ(rows, bareIdRows);
  }
  ASSERT_EQ(bareIdRows.size(), 2u);
  // Row 2 shows the label for the granted 74, which shows both rows took the picked quality.
  EXPECT_EQ(bareIdRows[1][3], "720P60 mp4");
}

// A link or id copied out of a page or a chat comes with the tab or line ending around it.
TEST_F(VideoLookup, APastedIdOrLinkLeavesTheTabsAndLineEndingsAroundIt) {
  const std::string web = service_.HostAndPort(ServiceHost::Web);
  const struct {
    std::string pasted;
    std::string pageTarget;
  } cases[] = {
      {"BV1hD4y1X7Rm\n", "/video/BV1hD4y1X7Rm"},
      {"\tBV1hD4y1X7Rm\r\n", "/video/BV1hD4y1X7Rm"},
      {"https://" + web + "/video/BV1hD4y1X7Rm/?spm_id_from=bilibili\r\n",
       "/video/BV1hD4y1X7Rm/?spm_id_from=bilibili"},
  };
  auto* input = Find<QLineEdit>(kWindow, kInput);
  ASSERT_NE(input, nullptr);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.pasted);
    service_.Reset();
    service_.AddVideo(ExampleVideo(kDefaultId, 1));
    // The text goes through the clipboard and Ctrl+V, so the box receives it the way a user's
    // paste delivers it.
    QApplication::clipboard()->setText(QString::fromStdString(test.pasted));
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    // The box keeps the tabs and line endings, so trimming them is left to the lookup itself.
    ASSERT_EQ(input->text(), QString::fromStdString(test.pasted))
        << "the box took the text otherwise";
    StartWithButton();
    ASSERT_TRUE(WaitUntil([this] { return Finished(); })) << "the lookup did not end";
    const auto pages = LookupRequests(ServiceHost::Web);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].target, test.pageTarget);
    const auto plays = PlayRequests();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(QueryValue(plays[0].target, "bvid"), kDefaultId);
    // The double's default answer grants 80 for the one part.
    EXPECT_EQ(Cell(0, 4), StreamUrl(ExampleVideo(kDefaultId, 1).parts[0].cid, 80));
  }
}

TEST_F(VideoLookup, LabelsTheQualityTheServiceGranted) {
  const struct {
    int granted;
    const char* format;
    const char* label; // a code without a label shows none, never the one before
    const char* column;
    const char* proposedName;
  } cases[] = {
      {80, "mp4", "1080P", "1080P mp4", "第1P 1080P.mp4"},
      {64, "flv720", "720P", "720P flv720", "第1P 720P.flv"},
      {74, "mp4", "720P60", "720P60 mp4", "第1P 720P60.mp4"},
      {112, "flv", "1080p+", "1080p+ flv", "第1P 1080p+.flv"},
      {116, "mp4", "1080P60", "1080P60 mp4", "第1P 1080P60.mp4"},
      {120, "mp4", "4K", "4K mp4", "第1P 4K.mp4"},
      {32, "flv480", "480P", "480P flv480", "第1P 480P.flv"},
      {16, "mp4", "360P", "360P mp4", "第1P 360P.mp4"},
      {6, "mp4", "", " mp4", "第1P .mp4"},
      {64, "mp4", "720P", "720P mp4", "第1P 720P.mp4"},
  };
  // The first lookup asks for 80. For example, the second row asks for 80 and is granted 64, so
  // the third row asks for 64.
  std::string asked = "80";
  for (const auto& test : cases) {
    SCOPED_TRACE(test.granted);
    // The rule grants the row's quality whatever was asked.
    service_.SetPlayAnswerRule({.quality = test.granted, .format = test.format});
    LookUp();
    // Each lookup asks for the quality the one before was granted.
    EXPECT_EQ(QueryValue(PlayRequests().back().target, "qn"), asked);
    asked = std::to_string(test.granted);
    EXPECT_EQ(Globals().Get(AppText::QualityCode), asked);
    EXPECT_EQ(Globals().Get(AppText::QualityLabel), test.label);
    EXPECT_EQ(Cell(0, 3), test.column);
    // The proposed name is "第1P ", then the label, then the extension. In these rows, formats
    // beginning with "flv" give ".flv" and "mp4" gives ".mp4".
    EXPECT_EQ(ProposedDownloadName(0).toStdString(), test.proposedName);
  }
}

TEST_F(VideoLookup, EachPartAsksForTheQualityThePreviousPartWasGranted) {
  service_.AddVideo(ExampleVideo("BV1three", 3));
  service_.SetPlayAnswerRule({.quality = 64, .format = "mp4"});
  LookUp("BV1three");
  const auto plays = PlayRequests();
  ASSERT_EQ(plays.size(), 3u);
  // The first part asks for 80 and is granted 64; the later parts then ask for 64.
  EXPECT_EQ(QueryValue(plays[0].target, "qn"), "80");
  EXPECT_EQ(QueryValue(plays[1].target, "qn"), "64");
  EXPECT_EQ(QueryValue(plays[2].target, "qn"), "64");
  EXPECT_EQ(Cell(2, 3), "720P mp4");
}

// A lookup opens at most one connection to each host it asks, and the next lookup opens none.
TEST_F(VideoLookup, KeepsItsConnectionsFromOneLookupToTheNext) {
  service_.AddVideo(ExampleVideo("BV1three", 3));
  constexpr ServiceHost kHosts[] = {ServiceHost::Web, ServiceHost::Image, ServiceHost::Api};
  // The counts add up over the whole test process, including the window's start, so only the
  // difference from a snapshot is checked.
  const auto accepted = [this](ServiceHost host) { return service_.Connections(host).accepted; };
  std::map<ServiceHost, int> before;
  for (const ServiceHost host : kHosts) before[host] = accepted(host);
  LookUp("BV1three");
  std::map<ServiceHost, int> afterFirst;
  for (const ServiceHost host : kHosts) {
    afterFirst[host] = accepted(host);
    // At most one new connection for each host during the first lookup.
    EXPECT_LE(afterFirst[host] - before[host], 1) << static_cast<int>(host);
  }
  LookUp("BV1three");
  for (const ServiceHost host : kHosts)
    EXPECT_EQ(accepted(host), afterFirst[host]) << static_cast<int>(host);
  // 6 = 3 parts times 2 lookups.
  EXPECT_EQ(PlayRequests().size(), 6u);
}

TEST_F(VideoLookup, SendsAndKeepsTheSessionCookie) {
  const std::string defaultCookie = ProgramSettings().defaultCookie;
  const struct {
    const char* name;
    std::string cookie;
    std::size_t parts;
    const char* setCookie;         // null: the answers set none
    std::vector<std::string> sent; // the Cookie line of each play-address request
    std::string kept;
  } cases[] = {
      {"several parts keep the SESSDATA pair alone",
       "SESSDATA=abc; bili_jct=x",
       2,
       nullptr,
       {"SESSDATA=abc; bili_jct=x", "SESSDATA=abc"},
       "SESSDATA=abc"},
      {"one part keeps every pair",
       "SESSDATA=abc; bili_jct=x",
       1,
       nullptr,
       {"SESSDATA=abc; bili_jct=x"},
       "SESSDATA=abc; bili_jct=x"},
      {"one part takes in a new cookie first",
       "SESSDATA=abc; bili_jct=x",
       1,
       "Set-Cookie: buvid3=new; Path=/; Domain=.bilibili.com",
       {"SESSDATA=abc; bili_jct=x"},
       "buvid3=new; SESSDATA=abc; bili_jct=x"},
      {"several parts cut a new cookie off again",
       "SESSDATA=abc; bili_jct=x",
       2,
       "Set-Cookie: buvid3=new; Path=/; Domain=.bilibili.com",
       {"SESSDATA=abc; bili_jct=x", "SESSDATA=abc"},
       "SESSDATA=abc"},
      {"no SESSDATA pair leaves the bare name",
       "bili_jct=x",
       2,
       nullptr,
       {"bili_jct=x", "SESSDATA="},
       "SESSDATA="},
  };
  // The rows set these rules. With more than one part, every play request after the first sends
  // the SESSDATA pair alone, and that pair is what is kept. With one part, the whole cookie is
  // kept, and any pair set by the answer is put in front. Without a SESSDATA pair, "SESSDATA=" is
  // sent and kept.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    service_.Reset();
    service_.AddVideo(ExampleVideo("BV1parts", test.parts));
    if (test.setCookie != nullptr)
      service_.AddResponseHeader(ServiceHost::Api, "/x/player/", test.setCookie);
    // The session cookie is set directly in the globals before the lookup, with no login.
    Globals().Set(AppText::SessionCookie, test.cookie);
    LookUp("BV1parts");
    const auto plays = PlayRequests();
    ASSERT_EQ(plays.size(), test.sent.size());
    for (std::size_t i = 0; i < plays.size(); ++i)
      EXPECT_EQ(plays[i].HeaderValue("Cookie"), test.sent[i]) << i;
    EXPECT_EQ(Globals().Get(AppText::SessionCookie), test.kept);
    // The view request carries the settings' cookie, never the session's.
    const auto api = LookupRequests(ServiceHost::Api);
    EXPECT_EQ(api[0].HeaderValue("Cookie"), defaultCookie);
    // The view request also carries this fixed browser User-Agent.
    EXPECT_EQ(api[0].HeaderValue("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:46.0) Gecko/20100101 Firefox/46.0");
  }
}

TEST_F(VideoLookup, ColoursAnAnnualMemberRed) {
  // True, false and true again, so red must be cleared as well as set.
  for (const bool member : {true, false, true}) {
    SCOPED_TRACE(member);
    service_.Reset();
    ServiceVideo video = ExampleVideo(kDefaultId, 1);
    video.annualMember = member;
    service_.AddVideo(video);
    LookUp();
    EXPECT_EQ(GetControlInt(Control(kUploader), property::kLabelColour), member ? 255 : 0);
  }
}

TEST_F(VideoLookup, BringsTitlesWithAnyCharactersIntoTheList) {
  ServiceVideo video = ExampleVideo("BV1names", 2);
  video.parts[0].title = "a/b: c \"q\" & <t>";
  video.parts[1].title = "Café 😀 naïve";
  video.uploader = "Zoë & co";
  service_.AddVideo(video);
  LookUp("BV1names");
  // ASCII punctuation reaches the list unchanged.
  EXPECT_EQ(Cell(0, 1), "a/b: c \"q\" & <t>");
  // GBK has the accented letters; the emoji becomes "?".
  EXPECT_EQ(Cell(1, 1), Utf8ToGbk("Café ? naïve"));
  // Page texts are cut as they stand: the uploader's name keeps its entities.
  EXPECT_EQ(Shown(kUploader), Utf8ToGbk("Zoë &amp; co"));
}

// The rows set these rules. A fault on the page leaves the page's fields empty but still lists the
// streams. A fault on the view or the play address keeps the page's fields but leaves the stream
// unknown. Pictures that fail change neither.
TEST_F(VideoLookup, EndsQuietlyWhateverFails) {
  const struct {
    const char* name;
    ServiceHost host;
    const char* path;
    ServiceFault fault;
    bool pageShown;
    bool streamsShown;
  } cases[] = {
      {"no page", ServiceHost::Web, "/video/", ServiceFault::NotFound, false, true},
      {"a refusal for a page", ServiceHost::Web, "/video/", ServiceFault::HtmlErrorPage, false,
       true},
      {"a page cut off", ServiceHost::Web, "/video/", ServiceFault::CutOffBody, false, true},
      {"no pictures", ServiceHost::Image, "/bfs/", ServiceFault::NotFound, true, true},
      {"pictures cut off", ServiceHost::Image, "/bfs/", ServiceFault::CutOffBody, true, true},
      {"no view", ServiceHost::Api, "/x/web-interface/", ServiceFault::NotFound, true, false},
      {"a refusal for the view", ServiceHost::Api, "/x/web-interface/", ServiceFault::HtmlErrorPage,
       true, false},
      {"a view cut off", ServiceHost::Api, "/x/web-interface/", ServiceFault::CutOffBody, true,
       false},
      {"no play address", ServiceHost::Api, "/x/player/", ServiceFault::NotFound, true, false},
      {"a refusal for the play address", ServiceHost::Api, "/x/player/",
       ServiceFault::HtmlErrorPage, true, false},
      {"a play address cut off", ServiceHost::Api, "/x/player/", ServiceFault::CutOffBody, true,
       false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    service_.Reset();
    service_.AddVideo(ExampleVideo(kDefaultId, 1));
    service_.SetFault(test.host, test.path, test.fault);
    // The quality is set before the lookup, so the check below shows it stayed the same.
    Globals().Set(AppText::QualityCode, "80");
    Globals().Set(AppText::QualityLabel, "1080P");
    LookUp();
    // Whatever fails, the list still has its one row.
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Shown(kUploader), test.pageShown ? "示例UP主"_gbk : "");
    if (!test.pageShown) {
      EXPECT_EQ(Shown(kTitle), "");
      EXPECT_EQ(GetControlInt(Control(kUploader), property::kLabelColour), 0);
    }
    // The save-cover item is enabled in every case, even when the pictures failed.
    EXPECT_FALSE(AsBool(GetControlProperty(Control(kSaveCoverItem), property::kMenuItemDisabled)));
    EXPECT_EQ(Globals().Get(AppText::QualityCode), "80");
    if (test.streamsShown) {
      EXPECT_EQ(Cell(0, 3), "1080P mp4");
    } else {
      // Without an answer the quality stays as it was and the stream is unknown.
      EXPECT_EQ(Cell(0, 3), "1080P ");
      EXPECT_EQ(Cell(0, 4), "");
    }
  }
}

TEST_F(VideoLookup, ListsAVideoTheServiceDoesNotKnowAsOneEmptyPart) {
  // The double does not know this id, so the view gives no parts.
  LookUp("BV1unknown");
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Cell(0, 1), "");
  EXPECT_EQ(Cell(0, 2), "");
  const auto plays = PlayRequests();
  ASSERT_EQ(plays.size(), 1u);
  // The cid is empty because the list had no part to take it from.
  EXPECT_EQ(plays[0].target, "/x/player/playurl?cid=&bvid=BV1unknown&qn=80");
  // The refusal carries no quality: the next lookup asks for the same one.
  LookUp();
  EXPECT_EQ(QueryValue(PlayRequests().back().target, "qn"), "80");
}

TEST_F(VideoLookup, AnAnswerWithoutQualityKeepsTheCodeAndTheLabel) {
  service_.AddVideo(ExampleVideo("BV1three", 3));
  Globals().Set(AppText::QualityCode, "64");
  Globals().Set(AppText::QualityLabel, "720P");
  // The answers leave the quality out altogether, so nothing tells the lookup to change the code.
  service_.SetPlayAnswerRule({.quality = std::nullopt, .format = "mp4", .withQuality = false});
  LookUp("BV1three");
  const ServiceVideo video = ExampleVideo("BV1three", 3);
  const auto plays = PlayRequests();
  ASSERT_EQ(plays.size(), 3u);
  for (int row = 0; row < 3; ++row) {
    // Every part asks for the kept 64, and both the label and the stream keep it.
    EXPECT_EQ(Cell(row, 3), "720P mp4") << row;
    EXPECT_EQ(QueryValue(plays[row].target, "qn"), "64") << row;
    EXPECT_EQ(Cell(row, 4), StreamUrl(video.parts[row].cid, 64)) << row;
  }
  EXPECT_EQ(Globals().Get(AppText::QualityCode), "64");
}

TEST_F(VideoLookup, PickingAQualityLooksTheVideoUpAgainWithIt) {
  const struct {
    int item;
    const char* code;
  } picks[] = {{3, "64"}, {2, "74"}, {1, "80"}};
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.item);
    const std::size_t before = PlayRequests().size();
    // Emptying the caption keeps the wait from ending on the previous pick's finished state.
    SetControlProperty(Control(kDownloadButton), property::kContent, Text());
    PickQuality(pick.item);
    ASSERT_TRUE(WaitUntil([this] { return Finished(); }));
    const auto plays = PlayRequests();
    // One part, so each pick adds exactly one play request.
    ASSERT_EQ(plays.size(), before + 1);
    EXPECT_EQ(QueryValue(plays.back().target, "qn"), pick.code);
    EXPECT_EQ(QueryValue(plays.back().target, "bvid"), kDefaultId);
  }
}

// Runs handlers until the condition holds or a short while has passed; for checking that
// something does not happen.
bool HappensSoon(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 500); }

TEST_F(VideoLookup, ANewerLookupSupersedesOneThatStillRuns) {
  ServiceVideo older = ExampleVideo("BV1older", 2);
  older.uploader = "旧UP主";
  service_.AddVideo(older);
  service_.AddVideo(ExampleVideo("BV1newer", 3));
  auto gate = std::make_shared<Gate>();
  const std::string olderPage = testing_support::VideoPage(
      older, {service_.HostAndPort(ServiceHost::Web), service_.HostAndPort(ServiceHost::Image),
              ServiceDouble::CoverPath("BV1older"), ServiceDouble::FaceFile("BV1older")});
  // The older video's page waits at the gate, so the older lookup stalls on its first request.
  service_.Route(ServiceHost::Web, "/video/BV1older", [gate, olderPage](const ReceivedRequest&) {
    gate->Pass();
    return MakeResponse(200, "OK", {}, olderPage);
  });

  SetControlProperty(Control(kInput), property::kText, "BV1older");
  StartWithButton();
  ASSERT_TRUE(WaitUntil([&] { return gate->Arrived(); }));
  // The button is disabled while a lookup runs; the quality selector starts one all the same.
  EXPECT_FALSE(Finished());
  SetControlProperty(Control(kInput), property::kText, "BV1newer");
  // Item 3 starts the newer lookup at code 64 while the older one is still held.
  PickQuality(3);
  // Three rows are the newer video's, since the older one has two parts.
  ASSERT_TRUE(WaitUntil([this] { return Finished() && RowCount() == 3; }));
  const std::size_t requestsBefore = LookupRequests().size();

  gate->Open();
  // The older lookup gets its page now, but shows none of it and asks for nothing more.
  EXPECT_FALSE(HappensSoon([&] {
    // Any new request, or an uploader other than the newer video's, would show that the older
    // lookup acted on its page.
    return LookupRequests().size() != requestsBefore || Shown(kUploader) != "示例UP主"_gbk;
  }));
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(Globals().Get(AppText::PageUrl),
            "https://" + service_.HostAndPort(ServiceHost::Web) + "/video/BV1newer");
  EXPECT_EQ(Globals().Get(AppText::QualityCode), "64");
  EXPECT_TRUE(Finished());
}

TEST_F(VideoLookup, APickedQualityIsNotOverwrittenByTheLookupItSupersedes) {
  service_.AddVideo(ExampleVideo("BV1three", 3));
  // The first play-address answer, the first part's at 80, is held back.
  const auto gate = HoldFirstPlayAnswer();
  SetControlProperty(Control(kInput), property::kText, "BV1three");
  StartWithButton();
  ASSERT_TRUE(WaitUntil([&] { return gate->Arrived(); }));

  // "720P" while the first part's answer is still on its way.
  PickQuality(3);
  // The newer lookup's first play request has arrived once two play requests are recorded.
  ASSERT_TRUE(WaitUntil([this] { return PlayRequests().size() >= 2; }));
  gate->Open();
  ASSERT_TRUE(WaitUntil([this] { return Finished(); }));
  // The first lookup's answer, granting "80", arrives now and changes nothing.
  EXPECT_FALSE(HappensSoon([] { return Globals().Get(AppText::QualityCode) != "64"; }));
  const auto requests = PlayRequests();
  // 4 = the held request plus the newer lookup's three, so the older lookup asks for nothing more
  // once its answer arrives.
  ASSERT_EQ(requests.size(), 4u);
  for (std::size_t i = 1; i < requests.size(); ++i)
    EXPECT_EQ(QueryValue(requests[i].target, "qn"), "64") << i;
  EXPECT_EQ(Globals().Get(AppText::QualityCode), "64");
  EXPECT_EQ(Cell(0, 3), "720P mp4");
}

// A cookie that a login sets while a play-address answer is on its way is the one that stays:
// the lookup's merge of the cookie it sent does not take its place.
TEST_F(VideoLookup, ACookieSetDuringALookupIsKept) {
  // The account queries the logins start are answered, for no account, so no lookup follows.
  service_.SetFault(ServiceHost::Api, "/x/space/myinfo", ServiceFault::None);
  const Text qrCookie = "SESSDATA=08644b47%2C1598869197%2C8508f%2A72; "
                        "bili_jct=88e394a691661668cee019ab3ece084d";
  const struct {
    const char* name;
    std::function<void()> login;
    Text cookieAfter;
  } cases[] = {
      {"a QR login confirmed",
       [] {
         login_test::ShownDialog shown;
         login_test::PressFirstButtonOfNextDialog(shown);
         ServiceDouble::Shared().SetQrLoginState(testing_support::QrLoginState::Confirmed);
         login_test::Click(kLoginButton);
         ASSERT_TRUE(WaitUntil([] { return !login_test::PanelVisible(); }));
       },
       qrCookie},
      {"a cookie typed",
       [] {
         testing_support::AnswerNextModal([](QWidget* box) {
           box->findChild<QLineEdit*>()->setText(QStringLiteral("SESSDATA=typed"));
           box->findChildren<QPushButton*>().front()->click();
         });
         login_test::Click(kMemberState);
       },
       "SESSDATA=typed"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The lookup is started with this cookie, so a merge of the cookie it sent would bring
    // "SESSDATA=old" back.
    Globals().Set(AppText::SessionCookie, "SESSDATA=old");
    const auto gate = HoldFirstPlayAnswer();
    SetControlProperty(Control(kInput), property::kText, kDefaultId);
    StartWithButton();
    ASSERT_TRUE(WaitUntil([&] { return gate->Arrived(); }));
    // The login runs while the first play-address answer is still held.
    test.login();
    ASSERT_EQ(Globals().Get(AppText::SessionCookie), test.cookieAfter);

    gate->Open();
    ASSERT_TRUE(WaitUntil([this] { return Finished(); }));
    // The held answer, now delivered, leaves the login's cookie in place.
    EXPECT_EQ(Globals().Get(AppText::SessionCookie), test.cookieAfter);
    LookUp();
    // The next lookup sends the login's cookie, not the old one.
    EXPECT_EQ(PlayRequests().back().HeaderValue("Cookie"), test.cookieAfter);
  }
}

TEST_F(VideoLookup, SavesAScreenshotOfTheWindowAfterALookup) {
  service_.AddVideo(ExampleVideo("BV1three", 3));
  LookUp("BV1three");
  const std::filesystem::path path =
      std::filesystem::path(ORVANE_TEST_BINARY_DIR) / "main_window_after_lookup.png";
  // No format is given, so the ".png" suffix of the path decides it.
  EXPECT_TRUE(app_test::FindWindow(kWindow)->grab().save(QString::fromStdString(path.string())));
}

} // namespace
