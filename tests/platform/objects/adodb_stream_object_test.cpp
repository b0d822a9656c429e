/*
 * Drives the stream object only through Invoke by member name, as a script would. DecodeAs runs
 * the byte-to-text sequence of open, write, rewind, change type, set charset and ReadText, and the
 * table test checks its output for each character set. The second test walks one stream through
 * its states, checking that each call its mode or position forbids fails while the allowed steps
 * still succeed, and ends by reading the overwritten content back as text.
 */
#include "platform/com/dispatch.h"
#include "platform/objects/adodb_stream_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Wraps the single value in a one-element span because a property put takes its value as its only
// argument; any value Invoke returns is discarded.
HRESULT Put(const ObjectRef& object, std::string_view name, Variant value) {
  Variant ignored;
  return object->Invoke(name, DispatchKind::PropertyPut, std::span(&value, 1), ignored);
}

HRESULT Call(const ObjectRef& object, std::string_view name, std::vector<Variant> arguments,
             Variant& result) {
  return object->Invoke(name, DispatchKind::Method, arguments, result);
}

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The steps of turning a page's bytes into text in its character set.
Variant DecodeAs(const Bytes& body, const std::u16string& charset) {
  auto stream = CreateAdodbStreamObject();
  Variant result;
  // Write succeeds after Type 1, while the mode test shows Write refused once Type is 2.
  EXPECT_EQ(Put(stream, "Type", 1), S_OK);
  EXPECT_EQ(Put(stream, "Mode", 3), S_OK);
  EXPECT_EQ(Call(stream, "Open", {}, result), S_OK);
  EXPECT_EQ(Call(stream, "Write", {body}, result), S_OK);
  // Position must return to 0 first, because the mode test shows that Type cannot change anywhere
  // else.
  EXPECT_EQ(Put(stream, "Position", 0), S_OK);
  EXPECT_EQ(Put(stream, "Type", 2), S_OK);
  EXPECT_EQ(Put(stream, "Charset", charset), S_OK);
  Variant text;
  EXPECT_EQ(Call(stream, "ReadText", {}, text), S_OK);
  EXPECT_EQ(Call(stream, "Close", {}, result), S_OK);
  return text;
}

// Invalid input is replaced rather than refused. A stray 0xFF gives one U+FFFD. The two bytes of
// an unfinished three-byte sequence give two replacements when z follows but only one when the
// data ends there. A leading byte-order mark is dropped and a zero byte is kept.
TEST(AdodbStream, DecodesBytesInTheNamedCharacterSet) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string charset;
    std::u16string text;
  } cases[] = {
      {"utf-8", "a\xE4\xB8\xAD", u"utf-8", u"a\u4E2D"},
      {"utf-8 in capitals", "\xE4\xB8\xAD", u"UTF-8", u"\u4E2D"},
      {"utf-8 byte-order mark", "\xEF\xBB\xBFx", u"utf-8", u"x"},
      {"gbk", "\xD6\xD0", u"GBK", u"\u4E2D"},
      {"big5", "\xA4\xA4", u"big5", u"\u4E2D"},
      {"invalid utf-8, each byte", "a\xFF\xE4\xB8z", u"utf-8", u"a\uFFFD\uFFFD\uFFFDz"},
      {"cut at the end", "a\xE4\xB8", u"utf-8", u"a\uFFFD"},
      {"utf-16 by its ado name", std::string("A\0", 2), u"Unicode", u"A"},
      {"zero byte kept", std::string("a\0b", 3), u"utf-8", std::u16string(u"a\0b", 3)},
      {"empty", "", u"utf-8", u""},
  };
  // std::get throws if ReadText gives back no string, and the test then ends with an exception
  // instead of a comparison.
  for (const auto& c : cases)
    EXPECT_EQ(std::get<std::u16string>(DecodeAs(ToBytes(c.bytes), c.charset)), c.text) << c.name;
}

TEST(AdodbStream, RefusesWhatTheModeDoesNotAllow) {
  auto stream = CreateAdodbStreamObject();
  Variant result;
  EXPECT_NE(Call(stream, "Write", {ToBytes("x")}, result), S_OK) << "closed";
  EXPECT_NE(Put(stream, "Position", 0), S_OK) << "closed";
  EXPECT_EQ(Call(stream, "Open", {}, result), S_OK);
  EXPECT_NE(Call(stream, "Open", {}, result), S_OK) << "open twice";
  EXPECT_NE(Call(stream, "ReadText", {}, result), S_OK) << "bytes mode";
  EXPECT_EQ(Call(stream, "Write", {ToBytes("abc")}, result), S_OK);
  // After the write the position is no longer 0, so the type change is refused.
  EXPECT_NE(Put(stream, "Type", 2), S_OK) << "type away from position 0";
  EXPECT_NE(Put(stream, "Position", 4), S_OK) << "beyond the end";
  // Moving to 1 and writing X overwrites the b in place, so the text read later is aXc, still
  // three units long.
  EXPECT_EQ(Put(stream, "Position", 1), S_OK);
  EXPECT_EQ(Call(stream, "Write", {ToBytes("X")}, result), S_OK);
  EXPECT_EQ(Put(stream, "Position", 0), S_OK);
  EXPECT_EQ(Put(stream, "Type", 2), S_OK);
  EXPECT_NE(Call(stream, "Write", {ToBytes("x")}, result), S_OK) << "text mode";
  // These names fail at the put itself because of their form. A well-formed but unknown name is
  // accepted there and fails only when ReadText needs it.
  for (const char16_t* name : {u"", u"utf-8//TRANSLIT", u"a b"})
    EXPECT_EQ(Put(stream, "Charset", std::u16string(name)), E_INVALIDARG);
  EXPECT_EQ(Put(stream, "Charset", std::u16string(u"no-such-charset")), S_OK);
  EXPECT_EQ(Call(stream, "ReadText", {}, result), E_INVALIDARG);
  EXPECT_EQ(Put(stream, "Charset", std::u16string(u"ascii")), S_OK);
  EXPECT_EQ(Call(stream, "ReadText", {}, result), S_OK);
  EXPECT_EQ(std::get<std::u16string>(result), u"aXc");
  EXPECT_EQ(Call(stream, "NoSuchMember", {}, result), DISP_E_MEMBERNOTFOUND);
}

} // namespace
