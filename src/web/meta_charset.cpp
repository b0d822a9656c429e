/*
 * Redecodes an HTML body when a meta tag names a charset other than "gbk" or "gb2312".
 * DecodeByMetaCharset runs the regex over the start of the already decoded text. When a different
 * charset is found, DecodeInCharset pushes the raw body bytes through an Adodb.Stream COM object
 * and reads them back as text in that charset. COM is initialised and uninitialised around the
 * whole step.
 */
#include "web/meta_charset.h"

#include "platform/gui/threads.h"
#include "script/regex_matcher.h"
#include "text/com_apartment.h"
#include "text/com_calls.h"
#include "text/slicing.h"

#include <utility>

namespace {

// The lazy ".+?" stops at the first "charset=" behind "<meta", "[^\w]?" skips one quote, and group
// 1 takes letters, digits, "_" and "-": '<meta charset="utf-8">' gives "utf-8".
constexpr char kCharsetPattern[] = R"(<meta.+?charset=[^\w]?([-\w]+))";
constexpr std::int32_t kTypeBinary = 1;
constexpr std::int32_t kTypeText = 2;
constexpr std::int32_t kModeReadWrite = 3;

Text DecodeInCharset(const Bytes& body, const Text& charset, const Text& undecoded) {
  ObjectRef stream;
  // When the stream object cannot be created, the undecoded text comes back unchanged.
  if (!ComCreateObject(stream, "Adodb.Stream")) return undecoded;
  Variant bytes;
  AssignVariant(bytes, body);
  ComSetProperty(stream, "Type", kTypeBinary);
  ComSetProperty(stream, "Mode", kModeReadWrite);
  ComCallMethod(stream, "Open");
  ComCallMethod(stream, "Write", bytes);
  // The bytes are written while the stream is binary; it is then rewound and switched to text with
  // the charset set, so ReadText decodes from the first byte.
  ComSetProperty(stream, "Position", 0);
  ComSetProperty(stream, "Type", kTypeText);
  ComSetProperty(stream, "Charset", charset);
  Text decoded = ComCallTextMethod(stream, "ReadText");
  ComCallMethod(stream, "Close");
  ComRelease(stream);
  ClearVariant(bytes);
  return decoded;
}

} // namespace

Text DecodeByMetaCharset(RegexMatcher& matcher, const Bytes& body, Text bodyText) {
  ComInitialize();
  Text result = std::move(bodyText);
  if (matcher.Execute(kCharsetPattern, TextLeft(result, 1024))) {
    const Text charset = matcher.SubMatch(1, 1);
    if (!charset.empty() && charset != "gbk" && charset != "gb2312")
      result = DecodeInCharset(body, charset, result);
    // Window messages are handled only when a meta tag matched.
    ProcessEvents();
  }
  ComUninitialize();
  return result;
}
