/*
 * Tests JsonDocument, which parses answer text into a value held by a script engine and reads or
 * writes it through dotted paths with [n] indexes. Parse gives the document a fresh engine. Copy
 * shares the engine until one side parses again, while GetObject and GetElementObject give
 * documents holding copies. The cases cover service-answer fixtures, plain versus stringified text
 * and type codes, and path qualification with "da". They also check that non-JSON text is refused,
 * that stored text keeps backslashes and stray GBK bytes, array and member work, quiet results for
 * bad paths, and COM initialisation counts.
 */
#include "script/json_document.h"

#include "json_fixture.h"
#include "platform/com/apartment.h"
#include "platform/kernel/gbk_literal.h"
#include "text/com_calls.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A failed parse shows as a test error, and the document is still returned for use.
JsonDocument Parsed(const Text& json) {
  JsonDocument document;
  EXPECT_TRUE(document.Parse(json)) << json;
  return document;
}

TEST(JsonDocument, ReadsAnAnswerWithTwoPages) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse(R"({"code":0,"data":{"pages":[{"cid":7},{"cid":9}]}})"));
  EXPECT_EQ(document.GetText("code"), "0");
  EXPECT_EQ(document.GetCount("data.pages"), 2);
  EXPECT_EQ(document.GetText("data.pages[1].cid"), "9");
}

TEST(JsonDocument, ReadsTheServiceAnswers) {
  const struct {
    const char* file;
    Text path;
    Text text;
    std::int32_t count;
  } cases[] = {
      {"view-multi.json", "code", "0", 0},
      {"view-multi.json", "data.pages",
       "[object Object],[object Object],[object Object],"
       "[object Object],[object Object],[object Object],"
       "[object Object],[object Object],[object Object],"
       "[object Object]",
       10},
      {"view-multi.json", "data.pages[0].cid", "279786", 0},
      {"view-multi.json", "data.pages[1].part", "Imash li surce", 0},
      {"view-multi.json", "data.owner.name", "冰封.虾子"_gbk, 0},
      {"view-multi.json", "data.title", "【MV】保加利亚妖王AZIS视频合辑"_gbk, 0},
      {"view-single.json", "data.pages[0].cid", "146044693", 0},
      {"view-single.json", "data.subtitle.list[0].id_str", "1061981378473779968", 0},
      {"view-single.json", "data.subtitle.list[0].id", "1061981378473780000", 0},
      {"playurl-80.json", "data.quality", "80", 0},
      {"playurl-80.json", "data.format", "flv", 0},
      {"playurl-80.json", "data.durl[0].size", "7611009", 0},
      {"playurl-80.json", "data.accept_description[0]", "高清 1080P+"_gbk, 0},
      {"playurl-80.json", "data.accept_quality", "112,80,64,32,16", 5},
      {"view-notfound.json", "code", "-404", 0},
      {"view-notfound.json", "message", "啥都木有"_gbk, 0},
      {"view-notfound.json", "data.pages", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.path);
    JsonDocument document = Parsed(ServiceAnswer(c.file));
    EXPECT_EQ(document.GetText(c.path), c.text);
    EXPECT_EQ(document.GetCount(c.path), c.count);
  }
}

TEST(JsonDocument, GetTextAndGetTypeByKindOfValue) {
  JsonDocument document =
      Parsed(R"({"t":true,"a":[1,2],"o":{"k":1},"n":null,"x":1.5,"s":"a\\b","e":"","z":0})");
  const struct {
    Text path;
    Text plain, stringified;
    std::int32_t type;
  } cases[] = {
      {"t", "true", "true", 1},
      {"a", "1,2", "[1,2]", 5},
      {"o", "[object Object]", R"({"k":1})", 4},
      {"n", "", "null", 0},
      {"x", "1.5", "1.5", 2},
      {"s", "a\\b", R"("a\\b")", 6},
      {"e", "", R"("")", 6},
      {"z", "0", "0", 2},
      {"missing", "", "", 0},
      {"missing.deeper", "", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(document.GetText(c.path), c.plain);
    EXPECT_EQ(document.GetText(c.path, true), c.stringified);
    EXPECT_EQ(document.GetType(c.path), c.type);
    EXPECT_EQ(document.GetCount(c.path), c.path == "a" ? 2 : 0);
  }
  // GetNumber gives the value itself, and 0.0 for a path that cannot be followed.
  EXPECT_EQ(document.GetNumber("x"), 1.5);
  EXPECT_EQ(document.GetNumber("missing.deeper"), 0.0);
}

TEST(JsonDocument, QualifyPathRewritesPathsOntoTheValue) {
  JsonDocument document = Parsed(R"({"code":0,"x":1,"data":{"pages":[]}})");
  const struct {
    Text path, qualified;
    bool holdsValue;
  } cases[] = {
      {"", "da", true},           {"[0]", "da[0]", false},
      {"code", "da.code", true},  {"data.pages", "da.data.pages", true},
      {"da", "da", true},         {"da.x", "da.x", true},
      {"da.y", "da.da.y", false}, {"daily", "da.daily", false},
  };
  for (const auto& c : cases) {
    Text path = c.path;
    // The return value tells whether the qualified path holds a value, and it matches Exists on
    // the unqualified path.
    EXPECT_EQ(document.QualifyPath(path), c.holdsValue) << c.path;
    EXPECT_EQ(path, c.qualified) << c.path;
    EXPECT_EQ(document.Exists(c.path), c.holdsValue) << c.path;
  }
}

// The answer is read as JSON only: whatever else the text holds is never run.
TEST(JsonDocument, ParseOfTextThatIsNotJsonLeavesNull) {
  const struct {
    const char* label;
    Text text;
  } cases[] = {
      {"html error page", "<html><body><h1>502 Bad Gateway</h1></body></html>"},
      {"script", "(function () { ran = 1; return {code: 0} })()"},
      {"json followed by script", R"({"code":0}; ran = 1)"},
      {"script literal", "{code: 0, data: (ran = 1)}"},
      {"assignment", "da = 5"},
      {"empty", ""},
      {"truncated", R"({"code":0,"data":{"pages":[)"},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
  };
  // Each text is tried in both parse modes. Each must leave a null value, a filled error record
  // and typeof ran still undefined, so nothing in it ran. That includes 100,000 nested brackets.
  for (const bool literal : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (literal ? " literal" : ""));
      JsonDocument document;
      ScriptErrorInfo error;
      EXPECT_FALSE(document.Parse(c.text, literal, &error));
      EXPECT_NE(error.Number, 0);
      EXPECT_EQ(error.Source, "JScript runtime error");
      EXPECT_FALSE(error.Description.empty());
      EXPECT_EQ(document.GetType(), 0) << "the value is null";
      EXPECT_EQ(document.GetText("code"), "");
      EXPECT_EQ(document.GetCount("data.pages"), 0);
      EXPECT_EQ(document.GetJsonText(), "null");
      const ObjectRef engine = document.GetScriptControl();
      // The engine is asked directly, so a side effect would show even if the document hid it.
      EXPECT_EQ(ComCallTextMethod(engine, "Eval", "typeof ran"), "undefined");
    }
  }
}

TEST(JsonDocument, ParseFillsTheErrorRecordEvenWithoutAnError) {
  JsonDocument document;
  // The record starts with non-zero fields so the test can see a successful parse reset them.
  ScriptErrorInfo error{7, "old", "old", "old", 7, "old", 7, 7};
  EXPECT_TRUE(document.Parse("123", false, &error));
  EXPECT_EQ(document.GetType(), 2);
  EXPECT_EQ(error.Number, 0);
  EXPECT_EQ(error.Source, "");
  EXPECT_EQ(error.Description, "");
  EXPECT_EQ(error.Line, 0);
  // A string can be the whole value, read back through the empty path.
  EXPECT_TRUE(document.Parse(R"("text")", true));
  EXPECT_EQ(document.GetText(), "text");
}

TEST(JsonDocument, EachParseStartsOnAFreshEngine) {
  JsonDocument document = Parsed(R"({"a":1})");
  const ObjectRef first = document.GetScriptControl();
  ComCallMethod(first, "Eval", "var leftover = 1");
  ASSERT_TRUE(document.Parse(R"({"b":2})"));
  // Parse replaces the engine, so the old value and any global left by Eval are gone.
  EXPECT_NE(document.GetScriptControl(), first);
  EXPECT_EQ(document.GetText("a"), "");
  EXPECT_EQ(document.GetText("b"), "2");
  EXPECT_EQ(ComCallTextMethod(document.GetScriptControl(), "Eval", "typeof leftover"), "undefined");
}

TEST(JsonDocument, SetValueKeepsBackslashesQuotesAndLineBreaks) {
  const Text values[] = {
      "C:\\dir\\file \"quoted\" 'single'\r\nnext",
      "\\\\server\\share\\",
      "中文\\路径"_gbk,
      Text("\x95\x5C\\", 3), // a GBK character whose second byte is a backslash
      "",
  };
  for (const auto& value : values) {
    JsonDocument document = Parsed(R"({"data":{}})");
    document.SetValue("data.path", value);
    EXPECT_EQ(document.GetText("data.path"), value);
  }

  JsonDocument document;
  document.SetValue("p", "a\\b\r\n\"c'");
  // GetJsonText escapes CR, LF and the double quote, but leaves the single quote bare.
  EXPECT_EQ(document.GetJsonText("p"), "\"a\\b\\r\\n\\\"c'\"")
      << "backslashes come out single, line breaks as escapes";
  EXPECT_EQ(document.ToJsonText(), "{\"p\":\"a\\b\\r\\n\\\"c'\"}");
}

// A byte of 0x80 or more followed by a quote or a line break is no GBK character, so the quote
// stands on its own in the engine: a text value must still be stored as it is, never run.
TEST(JsonDocument, TextValuesAreStoredAsTheyAreNeverRun) {
  const struct {
    const char* label;
    Text value, readBack;
  } cases[] = {
      {"euro sign before a quote", "\x80'+(da.ran=1)+'", "\x80'+(da.ran=1)+'"},
      {"stray lead byte before a quote", "\x81'+(da.ran=1)+'", "?'+(da.ran=1)+'"},
      {"stray lead byte before a line break", "a\x81\r\nb", "a?\r\nb"},
      {"stray lead byte at the end", "a\\\x81", "a\\?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    JsonDocument document = Parsed(R"({"list":[]})");
    document.SetValue("text", c.value);
    EXPECT_EQ(document.GetText("text"), c.readBack);
    // The value is stored three more ways: appended at the end, inserted at the front (fourth
    // argument true) and set at index 2. Each must read back like the member.
    document.ArrayAppend(c.value, "list");
    document.ArrayAppend(c.value, "list", false, true);
    document.SetElement(2, "list", c.value);
    for (std::int32_t index = 0; index < 3; ++index) {
      EXPECT_EQ(document.GetElementText(index, "list"), c.readBack) << index;
    }
    EXPECT_FALSE(document.Exists("ran"));
  }

  JsonDocument document = Parsed(R"({"list":[]})");
  document.ArrayAppend("a\\nb 'q' \"d\"", "list");
  // Setting index 1 of a one-element list extends it.
  document.SetElement(1, "list", "\\u0041");
  EXPECT_EQ(document.GetElementText(0, "list"), "a\\nb 'q' \"d\"")
      << "a backslash is a character, not an escape";
  EXPECT_EQ(document.GetJsonText("list"), R"(["a\\nb 'q' \"d\"","\\u0041"])");
}

// SetValue keeps a backslash as U+2400 in the engine; a copy of the value carries it over so.
TEST(JsonDocument, GetObjectCarriesBackslashesOver) {
  const Text values[] = {"C:\\dir\\file", "\\new\\table\\u0041", "\\"};
  for (const auto& value : values) {
    SCOPED_TRACE(value);
    JsonDocument document = Parsed(R"({"o":{"list":[{}]}})");
    document.SetValue("o.path", value);
    document.SetValue("o.list[0].path", value);
    // Both copies out of the document must still read every backslash as a plain character.
    JsonDocument object = document.GetObject("o");
    EXPECT_EQ(object.GetText("path"), value);
    EXPECT_EQ(object.GetText("list[0].path"), value);
    JsonDocument element = document.GetElementObject(0, "o.list");
    EXPECT_EQ(element.GetText("path"), value);
    EXPECT_EQ(element.GetJsonText(), document.GetJsonText("o.list[0]"));
  }
}

TEST(JsonDocument, SetValueWithTheObjectFlagMergesIntoObjectsAndAssignsElsewhere) {
  JsonDocument document = Parsed(R"({"o":{"a":1,"s":"x","in":{"k":1}},"n":5,"arr":[1]})");
  // With the flag, the members merge into the existing object, recursively for in, and new keys
  // follow the old ones. On the number n the text is assigned instead.
  document.SetValue("o", R"({s: "y", b: 2, "in": {"m": 2}})", true);
  EXPECT_EQ(document.GetJsonText("o"), R"({"a":1,"s":"y","in":{"k":1,"m":2},"b":2})");
  document.SetValue("n", "[1, 2]", true);
  EXPECT_EQ(document.GetJsonText("n"), "[1,2]");
  document.SetValue("fresh", "", true);
  EXPECT_EQ(document.GetType("fresh"), 0) << "an empty value stores undefined";
  // The empty path merges into the root.
  document.SetValue("", "{top: true}", true);
  EXPECT_EQ(document.GetText("top"), "true");
}

TEST(JsonDocument, ArrayOperations) {
  JsonDocument document = Parsed(R"({"list":["b"],"s":"text"})");
  document.ArrayAppend("c", "list");
  document.ArrayAppend("a", "list", false, true);
  // With the third argument true, the text is evaluated; here it gives an object.
  document.ArrayAppend("{n: 1}", "list", true);
  EXPECT_EQ(document.GetJsonText("list"), R"(["a","b","c",{"n":1}])");
  document.ArrayAppend("first", "s");
  EXPECT_EQ(document.GetJsonText("s"), R"(["first"])") << "a non-array is replaced first";

  EXPECT_EQ(document.GetElementText(1, "list"), "b");
  EXPECT_EQ(document.GetElementText(3, "list"), "") << "not a string";
  EXPECT_EQ(document.GetElementText(3, "list", true), R"({"n":1})");
  // An index past the end gives empty text, even stringified.
  EXPECT_EQ(document.GetElementText(9, "list", true), "");
  document.SetElement(0, "list", "A");
  // With the flag the text is evaluated, so "2 + 2" stores 4.
  document.SetElement(1, "list", "2 + 2", true);
  // Deleting index 2 removes "c", and the object moves down to index 2.
  document.DeleteElement(2, "list");
  EXPECT_EQ(document.GetJsonText("list"), R"(["A",4,{"n":1}])");

  JsonDocument element = document.GetElementObject(2, "list");
  EXPECT_EQ(element.GetText("n"), "1");
  element.SetNumber("n", 5);
  EXPECT_EQ(document.GetText("list[2].n"), "1") << "the new document holds a copy";
}

TEST(JsonDocument, MembersAndValues) {
  JsonDocument document = Parsed(R"({"x":"text","o":{"n":1,"deep":[true,"y"]},"b":false})");
  // The array starts non-empty to show GetMemberNames clears it first.
  TextArray names{"stale"};
  EXPECT_EQ(document.GetMemberNames(names), 3);
  EXPECT_EQ(names, (TextArray{"x", "o", "b"}));
  // Arrays and strings have no member names, and the array is left empty.
  EXPECT_EQ(document.GetMemberNames(names, "o.deep"), 0);
  EXPECT_EQ(document.GetMemberNames(names, "x"), 0);
  EXPECT_TRUE(names.empty());

  TextArray values;
  EXPECT_EQ(document.GetAllValues(values), 2);
  EXPECT_EQ(values, (TextArray{"text", "false"}));
  // Without recursion only the top-level scalars are gathered. With it, nested values follow in
  // member order, depth first, giving 5 here.
  EXPECT_EQ(document.GetAllValues(values, "", true), 5);
  EXPECT_EQ(values, (TextArray{"text", "1", "true", "y", "false"}));

  JsonDocument simple = Parsed(R"({"x":"x","o":{"n":1}})");
  EXPECT_EQ(simple.GetAllValues(values), 1);
  EXPECT_EQ(values, (TextArray{"x"}));
  EXPECT_EQ(simple.GetAllValues(values, "", true), 2);
  EXPECT_EQ(values, (TextArray{"x", "1"}));
}

TEST(JsonDocument, WritingOperations) {
  JsonDocument document = Parsed(R"({"a":1,"b":{"c":2}})");
  document.SetNumber("a", 2.5);
  EXPECT_EQ(document.GetNumber("a"), 2.5);
  // The expression can refer to the document through da, giving 2.5 + 2.
  document.SetExpression("sum", "da.a + da.b.c");
  EXPECT_EQ(document.GetText("sum"), "4.5");
  document.DeleteMember("b.c");
  EXPECT_EQ(document.GetJsonText("b"), "{}");
  JsonDocument part = document.GetObject("b");
  EXPECT_EQ(part.ToJsonText(), "{}");
  // Clear leaves an empty object, not null.
  document.Clear();
  EXPECT_EQ(document.ToJsonText(), "{}");
}

TEST(JsonDocument, ACopySharesTheEngineUntilOneParses) {
  JsonDocument document = Parsed(R"({"a":1})");
  JsonDocument copy = document.Copy();
  copy.SetNumber("a", 2);
  // The write through the copy shows in the original while they share the engine.
  EXPECT_EQ(document.GetText("a"), "2");
  ASSERT_TRUE(copy.Parse(R"({"a":3})"));
  // The copy's Parse moved it to a fresh engine, so the original keeps 2.
  EXPECT_EQ(document.GetText("a"), "2");
  EXPECT_EQ(copy.GetText("a"), "3");
}

TEST(JsonDocument, BadInputGivesQuietResults) {
  JsonDocument document = Parsed(R"({"a":{"b":[1]}})");
  // Empty segments, unclosed brackets, stray quotes and brackets, spaces and semicolons all fail
  // quietly.
  const Text paths[] = {"a..b", "[", "a.", ")", "'", "a[", "}", "a b", "a;b"};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(document.Exists(path));
    EXPECT_EQ(document.GetText(path), "");
    EXPECT_EQ(document.GetText(path, true), "");
    EXPECT_EQ(document.GetCount(path), 0);
    // Bad syntax gives -1, while a merely missing member gives 0.
    EXPECT_EQ(document.GetType(path), -1);
    EXPECT_EQ(document.GetNumber(path), 0.0);
    EXPECT_FALSE(document.SetValue(path, "v"));
    TextArray names;
    EXPECT_EQ(document.GetMemberNames(names, path), 0);
  }
  EXPECT_EQ(document.GetJsonText(), R"({"a":{"b":[1]}})") << "nothing was changed";

  // A 20,000,000-character string must parse and read back whole.
  const std::string huge(20'000'000, 'x');
  ASSERT_TRUE(document.Parse("{\"s\":\"" + huge + "\"}"));
  EXPECT_EQ(document.GetText("s"), huge);

  // Invalid UTF-8 turned into GBK carries replacement marks, not broken text.
  ASSERT_TRUE(document.Parse(Utf8TextToGbk("{\"s\":\"a\xFF\xC3(\xE4\xB8\"}")));
  EXPECT_EQ(document.GetText("s"), "a?\?(?");
}

TEST(JsonDocument, UndoesOnlyTheComInitialisationsItMade) {
  std::thread([] {
    {
      JsonDocument document = Parsed(R"({"a":1})");
      JsonDocument copy = document.Copy();
      // The document and its copy count two initialisations while they live, and none once both
      // are gone.
      EXPECT_EQ(ComInitializationCount(), 2) << "one per engine it made";
    }
    EXPECT_EQ(ComInitializationCount(), 0);

    // A thread in the other model keeps its own initialisation.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
      JsonDocument document = Parsed(R"({"a":1})");
      EXPECT_EQ(document.GetText("a"), "1");
    }
    // After the thread's own CoInitialize, the document still works, and once it is gone only the
    // thread's initialisation remains.
    EXPECT_EQ(ComInitializationCount(), 1);
    CoUninitialize();
  }).join();
}

} // namespace
