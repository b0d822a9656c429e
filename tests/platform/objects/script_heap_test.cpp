/*
 * Tests ScriptHeap, which runs a Duktape callback and reports the result as Returned, Threw or
 * Unusable. It also tests the ScriptString conversions between UTF-16 and the engine's byte
 * strings. A fatal error marks only its own heap unusable. A throw leaves a ScriptFault to collect
 * with TakeFault and leaves the value stack empty.
 */
#include "platform/objects/script_heap.h"
#include "platform/objects/script_string.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptHeap, AFatalErrorDisablesTheHeapWithoutEndingTheProgram) {
  ScriptHeap heap;
  ASSERT_TRUE(heap.usable());
  auto fatal = [](duk_context* context) { duk_fatal(context, "broken on purpose"); };
  EXPECT_EQ(heap.Call(fatal), ScriptHeap::Outcome::Unusable);
  EXPECT_FALSE(heap.usable());
  auto harmless = [](duk_context* context) { duk_push_int(context, 1); };
  EXPECT_EQ(heap.Call(harmless), ScriptHeap::Outcome::Unusable) << "the heap is not entered again";

  ScriptHeap other; // a fatal error in one heap leaves the others alone
  ASSERT_EQ(other.Call(harmless), ScriptHeap::Outcome::Returned);
  // Pop takes off the 1 that the callback pushed.
  other.Pop();
}

TEST(ScriptHeap, ReportsWhatAScriptThrew) {
  const struct {
    const char* source;
    duk_errcode_t code;
    std::u16string message;
    std::int32_t line;
  } cases[] = {
      {"\n\nnull.x", DUK_ERR_TYPE_ERROR, u"cannot read property 'x' of null", 3},
      {"throw new RangeError('far')", DUK_ERR_RANGE_ERROR, u"far", 1},
      {"throw 'plain'", DUK_ERR_NONE, u"plain", 0},
      {"throw { toString: function () { throw 1 } }", DUK_ERR_NONE, u"", 0},
  };
  ScriptHeap heap;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto body = [&](duk_context* context) {
      duk_push_string(context, c.source);
      duk_push_string(context, "test");
      duk_compile(context, 0);
      duk_call(context, 0);
    };
    ASSERT_EQ(heap.Call(body), ScriptHeap::Outcome::Threw);
    const ScriptFault fault = heap.TakeFault();
    EXPECT_EQ(fault.code, c.code);
    EXPECT_EQ(fault.line, c.line);
    if (!c.message.empty()) {
      EXPECT_EQ(fault.message, c.message);
    }
    EXPECT_EQ(duk_get_top(heap.context()), 0) << "the thrown value is taken off the stack";
  }
}

// Round trips keep unpaired surrogates and a NUL unit. Decoding turns invalid or cut-short byte
// sequences into U+FFFD, one per byte in the cut-short case shown.
TEST(ScriptString, KeepsEveryUtf16UnitAndReplacesStrayBytes) {
  const std::u16string texts[] = {u"",           u"abc",           u"\u00E9\u4E2D",
                                  u"\U0001F600", u"\xD800x\xDC00", std::u16string(1, u'\0')};
  for (const auto& text : texts) EXPECT_EQ(FromScriptString(ToScriptString(text)), text);

  const struct {
    std::string bytes;
    std::u16string text;
  } decoded[] = {
      {"\xF0\x9F\x98\x80", u"\U0001F600"}, // a 4-byte sequence becomes a surrogate pair
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                 // a byte that starts nothing
      {"\xE4\xB8", u"\uFFFD\uFFFD"}, // cut short at the end
      {"\xC3(", u"\uFFFD("},         // a lead byte without its trail
  };
  for (const auto& c : decoded) EXPECT_EQ(FromScriptString(c.bytes), c.text);
}

} // namespace
