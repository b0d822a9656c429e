#pragma once
// The texts the video service answers with, shaped like its real answers: the video page with the
// markers clients cut out of it, the view answer, the play-address answer and its error forms,
// the QR-login answers and the account answer. All texts are UTF-8, as the service sends them.

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ServicePart {
  std::string cid;
  std::string title;
};

struct ServiceVideo {
  std::string bvid;
  std::string title;
  std::string uploader;
  std::string signature;
  bool annualMember = false;
  // One part gives a single-part view answer (its title is the video's title).
  std::vector<ServicePart> parts;
  std::string cover; // JPEG bytes
  std::string face;  // PNG bytes
  std::size_t streamSize = 64 * 1024;
};

// The addresses a page names. The cover address is protocol-relative, as real pages write it.
struct PageAddresses {
  std::string webHost;   // host[:port]
  std::string imageHost; // host[:port]
  std::string coverPath; // "/bfs/archive/…"
  std::string faceFile;  // the name behind "/bfs/face/"
};

// What a play-address answer says about the stream it grants.
struct PlayGrant {
  int quality = 80;
  std::string format = "mp4";
  std::string streamUrl;
  bool withQuality = true; // false: the answer has no data.quality member
};

// A logged-in account as the account API describes it.
struct ServiceAccount {
  std::string sessdata; // the value of the SESSDATA cookie that belongs to it
  std::string name;
  bool member = false; // a paying member (data.vip.status 1)
  std::string face;    // PNG bytes
};

// Where a QR login stands, as the login-info answer tells it.
enum class QrLoginState {
  Waiting,   // not yet scanned: "data" -4
  Expired,   // the key has run out: "data" -2
  Confirmed, // "code" 0; the answer sets the session cookies
};

std::string VideoPage(const ServiceVideo& video, const PageAddresses& addresses);
std::string ViewAnswer(const ServiceVideo& video);
std::string PlayAnswer(const PlayGrant& grant);
// The service's "nothing here" answer, {"code":-404,…}, of the view and play-address APIs.
std::string NotFoundAnswer();
// The login URL answer: "data.url" (the address the QR code holds) and "data.oauthKey".
std::string LoginUrlAnswer(const std::string& url, const std::string& key);
std::string LoginInfoAnswer(QrLoginState state);
// The account answer of a logged-in session; `faceUrl` is the address of its face picture.
std::string AccountAnswer(const ServiceAccount& account, const std::string& faceUrl);
// The account answer for a cookie that belongs to no session, {"code":-101,…}.
std::string NotLoggedInAnswer();

// The page the service's front end shows when it refuses a request, in place of JSON.
std::string HtmlErrorPage();

// A JSON string literal. With `scriptSafe`, "/" and "<" are written as \u002F and \u003C, as the
// service writes the state it embeds in its pages.
std::string JsonQuoted(std::string_view utf8, bool scriptSafe = false);
// The text with &, <, > and " written as entities.
std::string HtmlEscaped(std::string_view utf8);

} // namespace testing_support
