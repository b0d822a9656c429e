/*
 * Tests the MSScriptControl.ScriptControl object with its language set to JavaScript, driven
 * through the dispatch helpers. The fixture initialises COM and makes one control per test.
 * MakeControl gives further controls with their own globals, and ErrorField reads one field of the
 * Error object, which describes the most recent failed call. The tests check how Eval results map
 * to Variant types, that AddCode declarations persist, that a long program behaves the same in
 * several engines, the contents of the error record, CodeObject assignment and recovery from
 * failing input.
 */
#include "dispatch_calls.h"
#include "platform/objects/object_registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ScriptControlTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    control = MakeControl();
  }
  void TearDown() override {
    control.reset();
    CoUninitialize();
  }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that
  // return void.
  static ObjectRef MakeControl() {
    ObjectRef made;
    EXPECT_EQ(CreateObjectByProgId("MSScriptControl.ScriptControl", made), S_OK);
    EXPECT_EQ(Put(made, "Language", std::u16string(u"JavaScript")), S_OK);
    return made;
  }

  DispatchOutcome Eval(std::u16string text) { return Call(control, "Eval", {std::move(text)}); }

  Variant ErrorField(std::string_view field) {
    return Get(AsObject(Get(control, "Error")), field).value;
  }

  ObjectRef control;
};

// Whole numbers that fit in 32 bits come back as int32 and others as double. So 2147483648, one
// past the int32 maximum, comes back as a double, and so does -0. Arrays and objects come back in
// their string form, and both a declaration and undefined give an empty Variant.
TEST_F(ScriptControlTest, EvalGivesTheLastValueAsTheScriptControlWould) {
  const struct {
    const char16_t* text;
    Variant value;
  } cases[] = {
      {u"1 + 2", std::int32_t{3}},
      {u"0.5", 0.5},
      {u"-0", -0.0},
      {u"2147483648", 2147483648.0},
      {u"'abc'", std::u16string(u"abc")},
      {u"true", true},
      {u"null", VariantNull{}},
      {u"undefined", std::monostate{}},
      {u"var declared = 1", std::monostate{}},
      {u"[1, 2]", std::u16string(u"1,2")},
      {u"({})", std::u16string(u"[object Object]")},
      {u"String.fromCharCode(0x4E2D, 0xD83D, 0xDE00)", std::u16string(u"\u4E2D\U0001F600")},
      {u"'\u4E2D\U0001F600'.length", std::int32_t{3}},
      {u"if (1) { 'from a block' }", std::u16string(u"from a block")},
  };
  for (const auto& c : cases) {
    const auto outcome = Eval(c.text);
    EXPECT_EQ(outcome.result, S_OK);
    EXPECT_EQ(outcome.value, c.value) << std::string(c.text, c.text + 20);
  }
}

TEST_F(ScriptControlTest, DeclarationsStayForLaterCalls) {
  EXPECT_EQ(
      Call(control, "AddCode", {std::u16string(u"function twice(a) { return a * 2 }")}).result,
      S_OK);
  EXPECT_EQ(Eval(u"var kept = twice(21)").result, S_OK);
  EXPECT_EQ(Eval(u"kept").value, Variant(std::int32_t{42}));

  ObjectRef other = MakeControl(); // each control has its own globals
  EXPECT_EQ(Call(other, "Eval", {std::u16string(u"typeof kept")}).value,
            Variant(std::u16string(u"undefined")));
}

// Long programs are compiled once and loaded in later engines; those must see the same program.
TEST_F(ScriptControlTest, AProgramAddedToManyEnginesBehavesTheSameInEach) {
  // bump(1) runs when the program is added, so bump(2) returns 3 in each fresh engine. The program
  // ends in a newline, which puts fail() on the line numbered by the newline count minus one, and
  // the Error line must match that in every engine.
  std::u16string program = u"var counter = 0;\nfunction bump(n) { counter += n; return counter }\n";
  while (program.size() < 4096) program += u"// filler that makes the program long\n";
  program += u"function fail() { return missing.member }\nbump(1);\n";
  const std::u16string failingLine = u"var added = 1;\nthis is not script";

  for (int engine = 0; engine < 3; ++engine) {
    SCOPED_TRACE(engine);
    ObjectRef fresh = MakeControl();
    EXPECT_EQ(Call(fresh, "AddCode", {program}).result, S_OK);
    EXPECT_EQ(Call(fresh, "Eval", {std::u16string(u"bump(2)")}).value, Variant(std::int32_t{3}));
    EXPECT_EQ(Call(fresh, "Eval", {std::u16string(u"fail()")}).result, DISP_E_EXCEPTION);
    const ObjectRef error = AsObject(Get(fresh, "Error"));
    EXPECT_EQ(
        Get(error, "Line").value,
        Variant(static_cast<std::int32_t>(std::count(program.begin(), program.end(), u'\n') - 1)));
    // The padded text fails to compile, and the error object fetched earlier now reports this
    // failure, so the object shows the latest error. The var in the same text never ran.
    EXPECT_EQ(Call(fresh, "AddCode", {failingLine + std::u16string(2000, u' ')}).result,
              DISP_E_EXCEPTION);
    EXPECT_EQ(Get(error, "Source").value, Variant(std::u16string(u"JScript compilation error")));
    EXPECT_EQ(Call(fresh, "Eval", {std::u16string(u"typeof added")}).value,
              Variant(std::u16string(u"undefined")));
  }
}

// The language name is matched without regard to case and read back as given, while VBScript is
// refused.
TEST_F(ScriptControlTest, RunsNothingUntilALanguageIsChosen) {
  ObjectRef fresh;
  ASSERT_EQ(CreateObjectByProgId("MSScriptControl.ScriptControl", fresh), S_OK);
  EXPECT_TRUE(FAILED(Call(fresh, "Eval", {std::u16string(u"1")}).result));
  EXPECT_EQ(Put(fresh, "Language", std::u16string(u"VBScript")), E_INVALIDARG);
  EXPECT_EQ(Put(fresh, "Language", std::u16string(u"jscript")), S_OK);
  EXPECT_EQ(Get(fresh, "Language").value, Variant(std::u16string(u"jscript")));
  EXPECT_EQ(Call(fresh, "Eval", {std::u16string(u"1")}).value, Variant(std::int32_t{1}));
}

TEST_F(ScriptControlTest, TheErrorObjectDescribesTheLastScriptError) {
  const struct {
    const char16_t* text;
    std::int32_t number;
    const char16_t* source;
    std::int32_t line;
    const char16_t* lineText;
  } cases[] = {
      {u"1 +", 1002, u"JScript compilation error", 1, u"1 +"},
      {u"var a = 1;\r\nvar b = ;\nc", 1002, u"JScript compilation error", 2, u"var b = ;"},
      {u"missing.member", 5009, u"JScript runtime error", 1, u""},
      {u"\nnull.member", 5007, u"JScript runtime error", 2, u""},
      {u"throw 'plain'", 5022, u"JScript runtime error", 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + 3));
    EXPECT_EQ(Eval(c.text).result, DISP_E_EXCEPTION);
    EXPECT_EQ(ErrorField("Number"), Variant(c.number));
    EXPECT_EQ(ErrorField("Source"), Variant(std::u16string(c.source)));
    EXPECT_EQ(ErrorField("Line"), Variant(c.line));
    EXPECT_EQ(ErrorField("Text"), Variant(std::u16string(c.lineText)));
    EXPECT_NE(ErrorField("Description"), Variant(std::u16string()));
    EXPECT_EQ(ErrorField("Column"), Variant(std::int32_t{0}));
  }
  EXPECT_EQ(Eval(u"'fine'").result, S_OK);
  EXPECT_EQ(ErrorField("Number"), Variant(std::int32_t{0})) << "a new call clears the record";
  EXPECT_EQ(ErrorField("Description"), Variant(std::u16string()));
}

// Put stores the value itself. The string full of quotes, backslashes and line breaks reads back
// unchanged and throws nothing, and 1.5 doubled comes back as the int32 3. A byte array is refused
// with DISP_E_TYPEMISMATCH.
TEST_F(ScriptControlTest, CodeObjectAssignsGlobalsAsValuesNotAsScript) {
  const ObjectRef code = AsObject(Get(control, "CodeObject"));
  ASSERT_NE(code, nullptr);
  const std::u16string hostile = u"'); throw 'ran'; ('\\\"\r\n\u2028";
  EXPECT_EQ(Put(code, "given", hostile), S_OK);
  EXPECT_EQ(Eval(u"given").value, Variant(hostile));
  EXPECT_EQ(Get(code, "given").value, Variant(hostile));
  EXPECT_EQ(Put(code, "given", 1.5), S_OK);
  EXPECT_EQ(Eval(u"given * 2").value, Variant(std::int32_t{3}));
  EXPECT_EQ(Get(code, "absent").result, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Put(code, "given", Bytes{1}), DISP_E_TYPEMISMATCH);
}

// Each input must fail with DISP_E_EXCEPTION and leave the same control answering the next Eval.
// The inputs are deep nesting, endless recursion, a deeply nested JSON string and a lone
// surrogate.
TEST_F(ScriptControlTest, BadInputFailsQuietlyAndLeavesTheEngineUsable) {
  const std::u16string deep = std::u16string(100000, u'[') + std::u16string(100000, u']');
  const std::u16string deepCall =
      std::u16string(100000, u'(') + u"1" + std::u16string(100000, u')');
  const std::u16string inputs[] = {
      deep,
      deepCall,
      u"var a = []; for (var i = 0; i < 100000; i++) a = [a]; JSON.stringify(a)",
      u"function f(n) { return 1 + f(n + 1) } f(0)",
      u"JSON.parse('" + std::u16string(100000, u'[') + u"')",
      std::u16string{0xFFFD, 0xD800},
  };
  for (const auto& input : inputs) {
    EXPECT_EQ(Eval(input).result, DISP_E_EXCEPTION)
        << std::string(input.begin(), input.begin() + 12);
    EXPECT_EQ(Eval(u"'still here'").value, Variant(std::u16string(u"still here")));
  }

  const ObjectRef code = AsObject(Get(control, "CodeObject"));
  // A string of 20 million units put through CodeObject is accepted whole.
  EXPECT_EQ(Put(code, "huge", std::u16string(20'000'000, u'x')), S_OK);
  EXPECT_EQ(Eval(u"huge.length").value, Variant(std::int32_t{20'000'000}));
}

} // namespace
