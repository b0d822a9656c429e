/*
 * Builds the service's answers as text by joining fixed JSON and HTML pieces around values taken
 * from the video, grant or account structs. Strings from the input go through JsonQuoted, and text
 * placed in HTML also goes through HtmlEscaped; the state embedded in the page uses the
 * script-safe form. PagesArray and FirstCid are shared by the page and the view answer, so both
 * describe the same parts.
 */
#include "support/service_answers.h"

#include <cstdio>

namespace testing_support {

namespace {

std::string Hex4(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04X", value);
  return buffer;
}

// The owner's face as the page state names it: "http:" and every "/" escaped, as real pages do.
std::string FaceAddress(const PageAddresses& addresses) {
  return "http://" + addresses.imageHost + "/bfs/face/" + addresses.faceFile;
}

std::string PagesArray(const ServiceVideo& video, bool scriptSafe) {
  std::string pages = "[";
  // Page numbers are 1-based positions in the vector, so parts {A, B} get "page":1 and "page":2;
  // only the cids and titles come from the input.
  for (std::size_t i = 0; i < video.parts.size(); ++i) {
    if (i > 0) pages += ",";
    pages +=
        R"({"cid":)" + video.parts[i].cid + R"(,"page":)" + std::to_string(i + 1) +
        R"(,"from":"vupload","part":)" + JsonQuoted(video.parts[i].title, scriptSafe) +
        R"(,"duration":203,"vid":"","weblink":"","dimension":{"width":1920,"height":1080,"rotate":0}})";
  }
  return pages + "]";
}

std::string FirstCid(const ServiceVideo& video) {
  // A video without parts reports cid 0 rather than leaving the member out.
  return video.parts.empty() ? "0" : video.parts.front().cid;
}

} // namespace

std::string JsonQuoted(std::string_view utf8, bool scriptSafe) {
  std::string quoted = "\"";
  // Works byte by byte: bytes from 0x80 up pass through unchanged, so multibyte UTF-8 stays
  // intact, and only ASCII control bytes, quote and backslash are rewritten.
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"') quoted += "\\\"";
    else if (c == '\\') quoted += "\\\\";
    else if (c == '\n') quoted += "\\n";
    else if (byte < 0x20) quoted += Hex4(byte);
    else if (scriptSafe && (c == '/' || c == '<')) quoted += Hex4(byte);
    else quoted += c;
  }
  return quoted + "\"";
}

std::string HtmlEscaped(std::string_view utf8) {
  std::string escaped;
  // Only &, <, > and the double quote are replaced; VideoPage puts this text inside double-quoted
  // attributes and the title element, so the quote matters.
  for (const char c : utf8) {
    switch (c) {
    case '&':
      escaped += "&amp;";
      break;
    case '<':
      escaped += "&lt;";
      break;
    case '>':
      escaped += "&gt;";
      break;
    case '"':
      escaped += "&quot;";
      break;
    default:
      escaped += c;
    }
  }
  return escaped;
}

std::string VideoPage(const ServiceVideo& video, const PageAddresses& addresses) {
  // The escaped title is used three times below: in the title element and in two meta contents.
  const std::string title = HtmlEscaped(video.title) + "_哔哩哔哩_bilibili";
  const std::string cover = "//" + addresses.imageHost + addresses.coverPath;
  const std::string pageUrl = "https://" + addresses.webHost + "/video/" + video.bvid + "/";
  const std::string face = JsonQuoted(FaceAddress(addresses), true);
  const std::string vip = video.annualMember
                              ? R"({"vipType":2,"vipStatus":1,"label":{"text":"年度大会员"}})"
                              : R"({"vipType":0,"vipStatus":0,"label":{"text":""}})";
  // The head follows the tags and attribute order of real pages; the state keeps the members
  // clients read and a few around them.
  return R"(<!DOCTYPE html><html lang="zh-CN"><head><meta charset="UTF-8">)"
         R"(<title data-vue-meta="true">)" +
         title + R"(</title><meta data-vue-meta="true" itemprop="author" name="author" content=")" +
         HtmlEscaped(video.uploader) +
         R"("><meta data-vue-meta="true" itemprop="name" name="title" content=")" + title +
         R"("><meta data-vue-meta="true" itemprop="url" content=")" + pageUrl +
         R"("><meta data-vue-meta="true" itemprop="image" content=")" + cover +
         R"("><meta data-vue-meta="true" property="og:type" content="video">)"
         R"(<meta data-vue-meta="true" property="og:title" content=")" +
         title + R"("><meta data-vue-meta="true" property="og:image" content=")" + cover +
         R"("></head><body>)"
         "\n"
         R"(<div id="app"></div>)"
         "\n"
         R"(<script>window.__INITIAL_STATE__={"aid":27567238,"bvid":)" +
         JsonQuoted(video.bvid, true) + R"(,"p":1,"videoData":{"bvid":)" +
         JsonQuoted(video.bvid, true) + R"(,"videos":)" + std::to_string(video.parts.size()) +
         R"(,"pic":)" + JsonQuoted("http:" + cover, true) + R"(,"title":)" +
         JsonQuoted(video.title, true) + R"(,"owner":{"mid":7966,"name":)" +
         JsonQuoted(video.uploader, true) + R"(,"face":)" + face + R"(},"cid":)" + FirstCid(video) +
         R"(,"pages":)" + PagesArray(video, true) + R"(},"upData":{"mid":"7966","name":)" +
         JsonQuoted(video.uploader, true) + R"(,"face":)" + face + R"(,"sign":)" +
         JsonQuoted(video.signature, true) + R"(,"vip":)" + vip +
         R"(},"isClient":false,"error":{}};</script>)"
         "\n</body></html>";
}

std::string ViewAnswer(const ServiceVideo& video) {
  // A single-part video reports its part title as the title, a multi-part one the video's own
  // title: parts {"第1P"} give "第1P".
  const std::string title = video.parts.size() == 1 ? video.parts.front().title : video.title;
  // Plain JsonQuoted without script-safe escapes, because this answer is JSON on its own rather
  // than embedded in a page.
  return R"({"code":0,"message":"0","ttl":1,"data":{"bvid":)" + JsonQuoted(video.bvid) +
         R"(,"aid":27567238,"videos":)" + std::to_string(video.parts.size()) +
         R"(,"tid":31,"tname":"翻唱","copyright":1,"title":)" + JsonQuoted(title) +
         R"(,"pubdate":1532357584,"desc":"","state":0,"duration":203,"owner":{"mid":7966,"name":)" +
         JsonQuoted(video.uploader) + R"(},"cid":)" + FirstCid(video) +
         R"(,"dimension":{"width":1920,"height":1080,"rotate":0},"no_cache":false,"pages":)" +
         PagesArray(video, false) + R"(,"subtitle":{"allow_submit":false,"list":[]}}})";
}

std::string PlayAnswer(const PlayGrant& grant) {
  // The trailing comma lives in this piece, so when withQuality is false the object goes straight
  // from "message" to "format" and stays valid JSON.
  const std::string quality =
      grant.withQuality ? R"("quality":)" + std::to_string(grant.quality) + "," : "";
  return R"({"code":0,"message":"0","ttl":1,"data":{"from":"local","result":"suee","message":"",)" +
         quality + R"("format":)" + JsonQuoted(grant.format) +
         R"(,"timelength":203000,"accept_format":"hdflv2,flv,flv720,flv480,mp4",)"
         R"("accept_description":["高清 1080P+","高清 1080P","高清 720P","清晰 480P","流畅 360P"],)"
         R"("accept_quality":[112,80,64,32,16],"video_codecid":7,"seek_param":"start",)"
         R"("seek_type":"offset","durl":[{"order":1,"length":203000,"size":7611009,"ahead":"",)"
         R"("vhead":"","url":)" +
         JsonQuoted(grant.streamUrl) + R"(,"backup_url":[]}]}})";
}

std::string NotFoundAnswer() { return R"({"code":-404,"message":"啥都木有","ttl":1})"; }

std::string LoginUrlAnswer(const std::string& url, const std::string& key) {
  return R"({"code":0,"status":true,"ts":1583314311,"data":{"url":)" + JsonQuoted(url) +
         R"(,"oauthKey":)" + JsonQuoted(key) + "}}";
}

std::string LoginInfoAnswer(QrLoginState state) {
  // Waiting and Expired return their short failure texts here; Confirmed falls through to the
  // success answer below.
  switch (state) {
  case QrLoginState::Waiting:
    return R"({"status":false,"data":-4,"message":"Can't scan~"})";
  case QrLoginState::Expired:
    return R"({"status":false,"data":-2,"message":"Can't Match oauthKey~"})";
  case QrLoginState::Confirmed:
    break;
  }
  // The success body only names the session values in its URL; LoginInfo in the service double
  // adds the matching Set-Cookie headers.
  return R"({"code":0,"status":true,"ts":1583315474,"data":{"url":"https://passport.biligame.com/)"
         R"(crossDomain?DedeUserID=293793435&DedeUserID__ckMd5=0f29fd1a85097417&Expires=15551000&)"
         R"(SESSDATA=08644b47%2C1598869197%2C8508f%2A72&bili_jct=88e394a691661668cee019ab3ece084d&)"
         R"(gourl=http%3A%2F%2Fwww.bilibili.com"}})";
}

std::string AccountAnswer(const ServiceAccount& account, const std::string& faceUrl) {
  // member selects between the annual-member vip object and an all-zero one; the rest of the
  // answer is the same for every account.
  const std::string vip =
      account.member
          ? R"({"type":2,"status":1,"due_date":1644163200000,"vip_pay_type":0,"theme_type":0,)"
            R"("label":{"path":"","text":"年度大会员","label_theme":"annual_vip"},)"
            R"("nickname_color":"#FB7299","role":3})"
          : R"({"type":0,"status":0,"due_date":0,"vip_pay_type":0,"theme_type":0,)"
            R"("label":{"path":"","text":"","label_theme":""},"nickname_color":"","role":0})";
  return R"({"code":0,"message":"0","ttl":1,"data":{"mid":293793435,"name":)" +
         JsonQuoted(account.name) + R"(,"sex":"男","face":)" + JsonQuoted(faceUrl) +
         R"(,"sign":"","rank":10000,"level":5,"jointime":0,"moral":70,"silence":0,"vip":)" + vip +
         R"(,"official":{"role":0,"title":"","desc":"","type":-1},"is_tourist":0,)"
         R"("level_exp":{"current_level":5,"current_min":10800,"current_exp":27125,)"
         R"("next_exp":28800},"coins":9,"following":1122,"follower":1122}})";
}

std::string NotLoggedInAnswer() { return R"({"code":-101,"message":"账号未登录","ttl":1})"; }

std::string HtmlErrorPage() {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>出错啦! - bilibili.com</title>"
         "</head><body><div class=\"error-container\"><p>由于触发哔哩哔哩安全风控策略，"
         "该次访问请求被拒绝。</p></div></body></html>";
}

} // namespace testing_support
