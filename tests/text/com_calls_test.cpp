/*
 * Drives real COM objects through the Com* helpers. Every fixture test gets a JavaScript script
 * control on a COM-initialised thread and releases it before uninitialising. The tests check that
 * text crosses the call boundary as GBK and stops at zero characters, that typed calls convert
 * results, that every kind of failed call gives an empty result, that properties take index
 * arguments and return objects, and that references are counted per holder.
 */
#include "text/com_calls.h"

#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

namespace {

class ComCallsTest : public testing::Test {
protected:
  // ASSERT stops the test here if COM or the script control cannot be set up. Language is set
  // before any test calls Eval.
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_TRUE(ComCreateObject(script, "MSScriptControl.ScriptControl"));
    ASSERT_TRUE(ComSetProperty(script, "Language", "JavaScript"));
  }
  void TearDown() override {
    ComRelease(script);
    // The object is released first, while COM is still initialised on this thread.
    CoUninitialize();
  }

  ObjectRef script;
};

TEST_F(ComCallsTest, CreationReplacesWhatTheHolderHeld) {
  ObjectRef holder = script;
  // A successful creation replaces the reference the holder had. A failed one leaves the holder
  // empty instead of keeping the old object.
  EXPECT_TRUE(ComCreateObject(holder, "vbscript.regexp"));
  EXPECT_NE(holder, script);
  EXPECT_FALSE(ComCreateObject(holder, "No.Such.Object"));
  EXPECT_TRUE(ComIsEmpty(holder));

  CoUninitialize(); // a thread without COM gets nothing
  EXPECT_FALSE(ComCreateObject(holder, "VBScript.RegExp"));
  EXPECT_TRUE(ComIsEmpty(holder));
  // Initialises again so that TearDown's CoUninitialize stays paired with an initialisation.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
}

TEST_F(ComCallsTest, TextCrossesAsGbk) {
  EXPECT_EQ(ComCallTextMethod(script, "Eval", "'中文' + 'x'"_gbk), "中文x"_gbk);
  // The length of 2 shows that the two GBK characters arrived as two script characters, not as
  // four bytes.
  EXPECT_EQ(ComCallNumberMethod(script, "Eval", "'中文'.length"_gbk), 2.0);
  EXPECT_EQ(ComCallTextMethod(script, "Eval", "String.fromCharCode(0x2400)"), "?")
      << "a character that GBK lacks";
  EXPECT_EQ(ComCallTextMethod(script, "Eval", "'a' + String.fromCharCode(0) + 'b'"), "a")
      << "text ends at its first zero";
  EXPECT_EQ(ComCallTextMethod(script, "Eval", Text("'a'\0'b'", 7)), "a")
      << "the argument ends at its first zero";
}

TEST_F(ComCallsTest, TypedCallsConvertTheResult) {
  // Each expression goes through all four typed calls. For example, true gives -1 as a number, and
  // the text 'true' gives 0 because it does not read as a number. No case yields an object.
  const struct {
    const char* expression;
    bool asBool;
    double asNumber;
    Text asText;
  } cases[] = {
      {"1", true, 1, "1"},         {"0", false, 0, "0"},     {"12.5", true, 12.5, "12.5"},
      {"true", true, -1, "True"},  {"'12'", true, 12, "12"}, {"'true'", true, 0, "true"},
      {"'abc'", false, 0, "abc"},  {"null", false, 0, ""},   {"undefined", false, 0, ""},
      {"[1, 2]", false, 0, "1,2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ComCallBoolMethod(script, "Eval", c.expression), c.asBool);
    EXPECT_EQ(ComCallNumberMethod(script, "Eval", c.expression), c.asNumber);
    EXPECT_EQ(ComCallTextMethod(script, "Eval", c.expression), c.asText);
    EXPECT_TRUE(ComIsEmpty(ComCallObjectMethod(script, "Eval", c.expression)));
  }
}

TEST_F(ComCallsTest, FailedCallsGiveEmptyResults) {
  // A default-constructed ObjectRef is the empty holder.
  const ObjectRef empty;
  const struct {
    const char* label;
    ObjectRef object;
    Text member;
    Text argument;
  } cases[] = {
      {"script error", script, "Eval", "missing.member"},
      {"unknown member", script, "NoSuchMember", "1"},
      {"empty holder", empty, "Eval", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(ComCallBoolMethod(c.object, c.member, c.argument));
    EXPECT_EQ(ComCallTextMethod(c.object, c.member, c.argument), "");
    EXPECT_EQ(ComCallNumberMethod(c.object, c.member, c.argument), 0.0);
    EXPECT_TRUE(ComIsEmpty(ComCallObjectMethod(c.object, c.member, c.argument)));
    EXPECT_TRUE(IsEmpty(ComGetProperty(c.object, c.member, c.argument)));
    EXPECT_FALSE(ComSetProperty(c.object, c.member, c.argument));
    // This call has no result; it only has to return for each failing case.
    ComCallMethod(c.object, c.member, c.argument);
  }
  // A property assignment the object rejects also returns false.
  EXPECT_FALSE(ComSetProperty(script, "Language", "VBScript"));
}

TEST_F(ComCallsTest, PropertiesTakeArgumentsAndGiveObjects) {
  ObjectRef regexp;
  ASSERT_TRUE(ComCreateObject(regexp, "VBScript.RegExp"));
  EXPECT_TRUE(ComSetProperty(regexp, "Pattern", "(\\d)"));
  EXPECT_TRUE(ComSetProperty(regexp, "Global", true));
  // With Global set, Execute matches each digit of "a1b22" separately, which gives three matches
  // at 0-based indexes 1, 3 and 4. Item also takes a 0-based index, so Item 1 is the "2" at index
  // 3.
  const ObjectRef matches = ComCallObjectMethod(regexp, "Execute", "a1b22");
  EXPECT_EQ(ComGetNumberProperty(matches, "Count"), 3.0);
  const ObjectRef second = ComGetObjectProperty(matches, "Item", 1);
  EXPECT_EQ(ComGetTextProperty(second, "Value"), "2");
  EXPECT_EQ(ComGetNumberProperty(second, "FirstIndex"), 3.0);
  EXPECT_EQ(ComGetTextProperty(ComGetObjectProperty(second, "SubMatches"), "Item", 0), "2");
  EXPECT_EQ(ComGetTextProperty(regexp, "Pattern"), "(\\d)");
}

TEST_F(ComCallsTest, ReferencesAreCountedPerHolder) {
  ObjectRef copy;
  ComCopyReference(script, copy);
  EXPECT_EQ(copy, script);
  // Copying adds one holder to the count, and releasing the copy empties only that holder.
  EXPECT_EQ(script.use_count(), 2);
  ComRelease(copy);
  EXPECT_TRUE(ComIsEmpty(copy));
  EXPECT_EQ(script.use_count(), 1);
  EXPECT_EQ(ComCallNumberMethod(script, "Eval", "1"), 1.0) << "the other holder still works";
}

TEST(Variants, HoldTextBytesAndReferences) {
  Variant variant;
  // A GBK text is stored in the variant as a UTF-16 string and read back as GBK.
  AssignVariant(variant, "中"_gbk);
  EXPECT_EQ(variant, Variant(std::u16string(u"\u4E2D")));
  EXPECT_EQ(VariantToText(variant), "中"_gbk);
  EXPECT_TRUE(VariantToBytes(variant).empty()) << "a string is not a byte array";

  AssignVariant(variant, Bytes{0, 1, 2});
  EXPECT_EQ(VariantToBytes(variant), (Bytes{0, 1, 2}));
  // Reading bytes from a temporary copy must still give its contents.
  EXPECT_EQ(VariantToBytes(Variant(variant)), (Bytes{0, 1, 2})) << "moved out of a copy";
  EXPECT_EQ(VariantToBytes(Variant(7)), Bytes());
  EXPECT_EQ(VariantToText(variant), "");

  AssignVariant(variant, 7);
  EXPECT_EQ(VariantToText(variant), "7");
  const Variant copy = CopyVariant(variant);
  ClearVariant(variant);
  EXPECT_TRUE(IsEmpty(variant));
  // The copy is independent: clearing the original leaves it holding the 32-bit integer 7.
  EXPECT_EQ(copy, Variant(std::int32_t{7}));
}

} // namespace
