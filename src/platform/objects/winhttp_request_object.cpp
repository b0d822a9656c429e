/*
 * An automation object modelled on WinHttpRequest. Invoke sends each member name to a handler, and
 * the handlers collect settings in fields until Send packs them into one http::HttpExchangeRequest
 * and runs it to completion. Open must come before SetCredentials, SetRequestHeader and Send,
 * which otherwise return kNotReady. Open clears headers, credentials and any earlier response,
 * while timeouts, the proxy and the redirect option carry over from one Open to the next. A
 * complete response is kept in response_, and the reading members answer from it until the next
 * Open or Send.
 */
#include "platform/objects/winhttp_request_object.h"

#include "platform/com/dispatch.h"
#include "platform/com/variant_conversion.h"
#include "platform/http/header_lines.h"
#include "platform/http/http_exchange.h"
#include "platform/http/phase_timeouts.h"
#include "platform/http/proxy_list.h"
#include "platform/http/request_url.h"
#include "platform/http/url_parts.h"
#include "platform/kernel/wide_strings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

// The argument at `index`, or nothing when the caller passed fewer.
const Variant* ArgumentAt(std::span<const Variant> arguments, std::size_t index) {
  return index < arguments.size() ? &arguments[index] : nullptr;
}

// Failures as the object reports them: the WinHTTP error in an HRESULT.
constexpr HRESULT kInvalidUrl = static_cast<HRESULT>(0x80072EE5);
constexpr HRESULT kUnrecognizedScheme = static_cast<HRESULT>(0x80072EE6);
constexpr HRESULT kCannotConnect = static_cast<HRESULT>(0x80072EFD);
constexpr HRESULT kConnectionError = static_cast<HRESULT>(0x80072EFE);
constexpr HRESULT kNotReady = static_cast<HRESULT>(0x8000000A);

constexpr int kProxySettingDefault = 0;
constexpr int kProxySettingDirect = 1;
constexpr int kProxySettingNamed = 2;
constexpr int kOptionEnableRedirects = 6;
constexpr int kCredentialsForProxy = 1;
// Sent as the User-Agent on every Send; no member of this object changes it.
constexpr char kDefaultAgent[] = "Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)";

// Accepts visible ASCII except ':', parentheses, comma and semicolon. So "GET" and "X-Token" pass,
// "Bad Name" fails on its space, and any unit outside ASCII fails.
bool IsTokenCharacter(char16_t c) {
  return c > 0x20 && c < 0x7F && c != ':' && c != '(' && c != ')' && c != ',' && c != ';';
}

class WinHttpRequestObject final : public DispatchObject {
public:
  HRESULT Invoke(std::string_view name, DispatchKind kind, std::span<const Variant> arguments,
                 Variant& result) override {
    // result starts empty, so setters and failing calls hand back an empty Variant.
    result = std::monostate{};
    // Every dispatch kind except a property put counts as a call, so reading Status as a property
    // reaches the same handler as calling it. Option is accepted only as a put.
    const bool isCall = kind != DispatchKind::PropertyPut;
    if (isCall && NamesMatch(name, "SetTimeouts")) return SetTimeouts(arguments);
    if (isCall && NamesMatch(name, "SetProxy")) return SetProxy(arguments);
    if (isCall && NamesMatch(name, "Open")) return Open(arguments);
    if (!isCall && NamesMatch(name, "Option")) return PutOption(arguments);
    if (isCall && NamesMatch(name, "SetCredentials")) return SetCredentials(arguments);
    if (isCall && NamesMatch(name, "SetRequestHeader")) return SetRequestHeader(arguments);
    if (isCall && NamesMatch(name, "Send")) return Send(arguments);
    if (isCall && NamesMatch(name, "ResponseBody")) return ResponseBody(result);
    if (isCall && NamesMatch(name, "GetAllResponseHeaders")) return AllHeaders(result);
    if (isCall && NamesMatch(name, "Status")) return Status(result);
    if (isCall && NamesMatch(name, "StatusText")) return StatusText(result);
    return DISP_E_MEMBERNOTFOUND;
  }

private:
  HRESULT SetTimeouts(std::span<const Variant> arguments) {
    // Exactly four values are taken, in the order PhaseTimeouts holds them. -1 is accepted and
    // anything below it is refused. Nothing is stored until all four pass, so a refused call keeps
    // the earlier timeouts.
    if (arguments.size() != 4) return DISP_E_BADPARAMCOUNT;
    int values[4];
    for (std::size_t i = 0; i < 4; ++i) {
      const auto value = CoerceToInt32(arguments[i]);
      if (!value) return DISP_E_TYPEMISMATCH;
      if (*value < -1) return E_INVALIDARG;
      values[i] = *value;
    }
    timeouts_ = {values[0], values[1], values[2], values[3]};
    return S_OK;
  }

  HRESULT SetProxy(std::span<const Variant> arguments) {
    if (arguments.empty() || arguments.size() > 3) return DISP_E_BADPARAMCOUNT;
    const auto setting = CoerceToInt32(arguments[0]);
    if (!setting) return DISP_E_TYPEMISMATCH;
    // Only the named setting reads a server list. The list is stored as written, and Send picks
    // the entry for the URL's scheme. Choosing default or direct leaves an earlier list in place.
    if (*setting == kProxySettingNamed) {
      const Variant* server = ArgumentAt(arguments, 1);
      const auto list = server != nullptr ? CoerceToString(*server) : std::nullopt;
      if (!list) return E_INVALIDARG;
      proxyList_ = Utf16ToUtf8(*list);
    } else if (*setting != kProxySettingDefault && *setting != kProxySettingDirect) {
      return E_INVALIDARG;
    }
    // The setting is stored only after it has been checked, so a refused call keeps the previous
    // setting.
    proxySetting_ = *setting;
    return S_OK;
  }

  HRESULT Open(std::span<const Variant> arguments) {
    if (arguments.size() < 2 || arguments.size() > 3) return DISP_E_BADPARAMCOUNT;
    const auto verb = CoerceToString(arguments[0]);
    const auto url = CoerceToString(arguments[1]);
    if (!verb || !url) return DISP_E_TYPEMISMATCH;
    const Variant* async = ArgumentAt(arguments, 2);
    // An absent or empty third argument means synchronous. Any other value that is true, or that
    // cannot be read as a boolean, counts as a request for asynchronous mode and gets E_NOTIMPL.
    if (async != nullptr && !IsEmpty(*async) && CoerceToBool(*async).value_or(true))
      return E_NOTIMPL;
    if (verb->empty() || !std::all_of(verb->begin(), verb->end(), IsTokenCharacter))
      return E_INVALIDARG;

    const auto split = http::SplitUrl(std::u16string_view(*url));
    if (const auto* error = std::get_if<http::UrlError>(&split))
      return *error == http::UrlError::UnknownScheme ? kUnrecognizedScheme : kInvalidUrl;
    const auto& parts = std::get<http::UrlParts>(split);
    const std::u16string_view text(*url);
    const auto piece = [&](http::UrlSpan span) {
      return Utf16ToUtf8(text.substr(span.offset, span.length));
    };
    // Everything from '#' in the extra part is dropped before the URL is built, so an extra of
    // "?a=1#top" sends "?a=1". Without a '#', substr keeps the whole extra part.
    const std::string extra = piece(parts.extra);
    auto requestUrl = http::BuildRequestUrl(parts.secure, piece(parts.host), parts.port,
                                            piece(parts.path) + extra.substr(0, extra.find('#')));
    if (!requestUrl) return kInvalidUrl;

    // State changes only once the URL has been built, so a failed Open leaves the earlier open
    // request and its response as they were.
    url_ = std::move(*requestUrl);
    secure_ = parts.secure;
    verb_ = Utf16ToUtf8(*verb);
    headers_.clear();
    serverCredentials_.reset();
    proxyCredentials_.reset();
    response_.reset();
    opened_ = true;
    return S_OK;
  }

  HRESULT PutOption(std::span<const Variant> arguments) {
    if (arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
    const auto option = CoerceToInt32(arguments[0]);
    if (!option) return DISP_E_TYPEMISMATCH;
    if (*option == kOptionEnableRedirects) {
      const auto enabled = CoerceToBool(arguments[1]);
      if (!enabled) return DISP_E_TYPEMISMATCH;
      followRedirects_ = *enabled;
      return S_OK;
    }
    // Certificate errors are never ignored: option 4, their flags, is refused like any option
    // this object does not have.
    return E_INVALIDARG;
  }

  HRESULT SetCredentials(std::span<const Variant> arguments) {
    if (arguments.size() != 3) return DISP_E_BADPARAMCOUNT;
    if (!opened_) return kNotReady;
    const auto user = CoerceToString(arguments[0]);
    const auto password = CoerceToString(arguments[1]);
    const auto target = CoerceToInt32(arguments[2]);
    if (!user || !password || !target) return DISP_E_TYPEMISMATCH;
    // Target 0 means the server and kCredentialsForProxy means the proxy; any other value is
    // refused.
    if (*target != 0 && *target != kCredentialsForProxy) return E_INVALIDARG;
    http::Credentials credentials{Utf16ToUtf8(*user), Utf16ToUtf8(*password)};
    (*target == kCredentialsForProxy ? proxyCredentials_ : serverCredentials_) =
        std::move(credentials);
    return S_OK;
  }

  // A name must be a header token and a value must not break the line, so that no caller can
  // smuggle further header lines in. A name set again replaces the earlier value.
  HRESULT SetRequestHeader(std::span<const Variant> arguments) {
    if (arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
    if (!opened_) return kNotReady;
    const auto name = CoerceToString(arguments[0]);
    const auto value = CoerceToString(arguments[1]);
    if (!name || !value) return DISP_E_TYPEMISMATCH;
    if (name->empty() || !std::all_of(name->begin(), name->end(), IsTokenCharacter) ||
        value->find_first_of(u"\r\n") != std::u16string::npos)
      return E_INVALIDARG;
    std::string nameBytes = Utf16ToUtf8(*name);
    // Any earlier entry whose name NamesMatch equates with this one is removed, and the new entry
    // goes last, so headers are sent in the order of their most recent setting.
    std::erase_if(headers_,
                  [&](const auto& header) { return NamesMatch(header.first, nameBytes); });
    headers_.emplace_back(std::move(nameBytes), Utf16ToUtf8(*value));
    return S_OK;
  }

  HRESULT Send(std::span<const Variant> arguments) {
    if (arguments.size() > 1) return DISP_E_BADPARAMCOUNT;
    if (!opened_) return kNotReady;
    http::HttpExchangeRequest exchange;
    // A byte array is sent as given, text is sent as UTF-8, and an empty Variant means no body.
    // Any other type is refused before anything is sent.
    if (const Variant* body = ArgumentAt(arguments, 0)) {
      if (const auto* bytes = std::get_if<Bytes>(body)) {
        exchange.body = *bytes;
      } else if (const auto* text = std::get_if<std::u16string>(body)) {
        const std::string utf8 = Utf16ToUtf8(*text);
        exchange.body.assign(utf8.begin(), utf8.end());
      } else if (!IsEmpty(*body)) {
        return DISP_E_TYPEMISMATCH;
      }
    }
    exchange.url = url_;
    exchange.method = verb_;
    // sendsBody is set for a non-empty body, and also for an empty one with any verb but GET or
    // HEAD, so an empty POST still counts as sending a body.
    exchange.sendsBody = !exchange.body.empty() || (verb_ != "GET" && verb_ != "HEAD");
    // The direct setting assigns nothing here, so the exchange keeps its own default proxy value.
    // The named setting picks the list entry for the request's scheme.
    if (proxySetting_ == kProxySettingDefault) exchange.proxy = std::nullopt;
    else if (proxySetting_ == kProxySettingNamed)
      exchange.proxy = http::ProxyForScheme(proxyList_, secure_ ? "https" : "http");
    exchange.userAgent = kDefaultAgent;
    // Each stored header becomes one "Name: value" line.
    for (const auto& [name, value] : headers_) exchange.headerLines.push_back(name + ": " + value);
    exchange.serverCredentials = serverCredentials_;
    exchange.proxyCredentials = proxyCredentials_;
    exchange.followRedirects = followRedirects_;
    exchange.connectTimeoutMs = http::ConnectLimitMs(timeouts_);
    exchange.stallTimeoutMs = http::StallLimitMs(timeouts_);

    // The old response is dropped before the exchange runs, so after a failed Send the reading
    // members return kNotReady.
    response_.reset();
    // This blocks until the exchange ends. Only a Complete outcome keeps the response; NotSent
    // becomes kCannotConnect, and any other outcome becomes kConnectionError.
    http::HttpExchangeResult result = http::PerformHttpExchange(std::move(exchange));
    switch (result.outcome) {
    case http::ExchangeOutcome::Complete:
      response_ = std::move(result);
      return S_OK;
    case http::ExchangeOutcome::NotSent:
      return kCannotConnect;
    default:
      return kConnectionError;
    }
  }

  HRESULT ResponseBody(Variant& result) const {
    if (!response_) return kNotReady;
    result = response_->body;
    return S_OK;
  }

  // The header lines without the status line, each ending in CR LF, then an empty line.
  HRESULT AllHeaders(Variant& result) const {
    if (!response_) return kNotReady;
    const auto& lines = response_->headerLines;
    // The first stored line is the status line and is skipped; an empty list stays empty instead
    // of being skipped past.
    const std::vector<std::string> headerLines(lines.begin() + (lines.empty() ? 0 : 1),
                                               lines.end());
    result = Utf8ToUtf16(http::JoinRawHeaders(headerLines));
    return S_OK;
  }

  HRESULT Status(Variant& result) const {
    if (!response_) return kNotReady;
    // The status code and reason phrase are both parsed from the stored header lines, the status
    // line included.
    result = static_cast<std::int32_t>(http::StatusCode(response_->headerLines));
    return S_OK;
  }

  HRESULT StatusText(Variant& result) const {
    if (!response_) return kNotReady;
    result = Utf8ToUtf16(http::ReasonPhrase(response_->headerLines));
    return S_OK;
  }

  http::PhaseTimeouts timeouts_;
  int proxySetting_ = kProxySettingDefault;
  std::string proxyList_;
  bool followRedirects_ = true;
  bool opened_ = false;
  std::string verb_;
  std::string url_;
  bool secure_ = false;
  std::optional<http::Credentials> serverCredentials_;
  std::optional<http::Credentials> proxyCredentials_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::optional<http::HttpExchangeResult> response_;
};

} // namespace

ObjectRef CreateWinHttpRequestObject() { return std::make_shared<WinHttpRequestObject>(); }
