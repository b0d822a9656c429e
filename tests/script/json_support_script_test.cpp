/*
 * Loads the script returned by JsonSupportScript into a JavaScript engine driven through COM, then
 * evaluates expressions and compares each result as text. SetUp creates the engine and TearDown
 * releases it. Each test calls AddSupportScript before evaluating anything, because the helpers
 * exist only after AddCode. The second fixture deletes the engine's own JSON object and
 * Date.prototype.toJSON before adding the script, so the same JSON calls then run the script's
 * fallback instead of native code.
 */
#include "script/json_support_script.h"

#include "text/com_calls.h"

#include <gtest/gtest.h>

#include <span>

namespace {

struct ScriptCase {
  const char* expression;
  Text result;
};

class SupportScriptTest : public testing::Test {
protected:
  void SetUp() override {
    // COM must be initialized on this thread before the engine object can be created; TearDown
    // balances this with CoUninitialize only after the engine is released.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_TRUE(ComCreateObject(engine, "MSScriptControl.ScriptControl"));
    ASSERT_TRUE(ComSetProperty(engine, "Language", "JavaScript"));
  }
  void TearDown() override {
    ComRelease(engine);
    CoUninitialize();
  }

  void AddSupportScript() {
    // The error object is taken before AddCode so that its Number afterwards reports whether the
    // load failed; a non-zero Number fails the test and prints the engine's Description.
    ObjectRef error = ComCallObjectMethod(engine, "Error");
    ComCallMethod(engine, "AddCode", JsonSupportScript());
    ASSERT_EQ(ComGetNumberProperty(error, "Number"), 0.0)
        << ComGetTextProperty(error, "Description");
  }

  void Check(std::span<const ScriptCase> cases) {
    for (const auto& c : cases) {
      // Each value is compared through the engine's conversion to text, which is why booleans are
      // expected as "True" and "False".
      EXPECT_EQ(ComCallTextMethod(engine, "Eval", c.expression), c.result) << c.expression;
    }
  }

  ObjectRef engine;
};

TEST_F(SupportScriptTest, HelperFunctions) {
  AddSupportScript();
  // get__count counts only real arrays. get__name_All lists non-function property names joined by
  // CRLF. get__nodeValue descends into arrays and objects only when its flag is true. get__extend
  // appends array items and merges objects key by key. The last case expects a null member of the
  // target to stay null when the source holds an object there; the try swallows anything that call
  // throws.
  const ScriptCase cases[] = {
      {"get__count([1, 2, 3])", "3"},
      {"get__count({length: 3})", "0"},
      {"get__count('abc')", "0"},
      {"get__count(null)", "0"},
      {"get__count(undefined)", "0"},
      {"get__name_All({a: 'x', f: function () {}, b: 1})", "a\r\nb"},
      {"get__name_All({})", ""},
      {"get__name_All([1])", ""},
      {"get__name_All('s')", ""},
      {"var str_all = []; get__nodeValue({t: 'x', n: 1, b: true, a: ['p', 'q'], o: {m: 2}}, "
       "false).join('|')",
       "x|1|true"},
      {"var str_all = []; get__nodeValue({t: 'x', n: 1, b: true, a: ['p', 'q'], o: {m: 2}}, "
       "true).join('|')",
       "x|1|true|p|q|2"},
      {"JSON.stringify(get__extend({s: 'a', keep: 1}, {s: 'b', n: 'new'}))",
       R"({"s":"b","keep":1,"n":"new"})"},
      {"JSON.stringify(get__extend([1], [2, 3]))", "[1,2,3]"},
      {"JSON.stringify(get__extend([1], {}))", "[1]"},
      {"JSON.stringify(get__extend({o: {a: 1, b: 2}}, {o: {b: 3, c: 4}}))",
       R"({"o":{"a":1,"b":3,"c":4}})"},
      {"JSON.stringify(get__extend({n: 1, t: true}, {n: 2, t: false}))", R"({"n":2,"t":false})"},
      {"var target = {a: 1, z: null}; try { get__extend(target, {a: 2, z: {q: 1}}) } catch (e) {} "
       "JSON.stringify(target)",
       R"({"a":2,"z":null})"},
  };
  Check(cases);
}

TEST_F(SupportScriptTest, TheFallbackStaysIdleBesideTheEnginesOwnJson) {
  AddSupportScript();
  // Even with native JSON left in place, the script puts toJSONString and parseJSON where a for-in
  // over an empty object enumerates them.
  const ScriptCase cases[] = {
      {"String(JSON.stringify).indexOf('[native code]') >= 0", "True"},
      {"String(JSON.parse).indexOf('[native code]') >= 0", "True"},
      {"var names = []; for (var name in {}) names.push(name); names.join()",
       "toJSONString,parseJSON"},
      {"({a: [1]}).toJSONString()", R"({"a":[1]})"},
  };
  Check(cases);
}

// An engine without JSON of its own gets the fallback.
class JsonFallbackTest : public SupportScriptTest {
protected:
  void SetUp() override {
    SupportScriptTest::SetUp();
    // This runs after the base SetUp but before AddSupportScript, so the script is loaded into an
    // engine that has no JSON of its own.
    ComCallMethod(engine, "Eval", "delete this.JSON; delete Date.prototype.toJSON");
    AddSupportScript();
  }
};

TEST_F(JsonFallbackTest, StringifyFollowsTheLanguageRules) {
  const ScriptCase cases[] = {
      {"String(JSON.stringify).indexOf('[native code]') >= 0", "False"},
      {"JSON.stringify('\\t\\x7f\\u00ad\\ufeff\\b\\f\\n\\r\\x01')",
       "\"\\t\\u007f\\u00ad\\ufeff\\b\\f\\n\\r\\u0001\""},
      {"JSON.stringify('\\u2400') == '\"\\u2400\"'", "True"}, // written unchanged
      {"JSON.stringify('quote \" backslash \\\\ slash /')", R"("quote \" backslash \\ slash /")"},
      {"JSON.stringify({u: undefined, f: function () {}, a: 1})", R"({"a":1})"},
      {"JSON.stringify([undefined, function () {}, 1])", "[null,null,1]"},
      {"JSON.stringify(new Date(Date.UTC(2020, 6, 2, 3, 4, 5, 678)))", R"("2020-07-02T03:04:05Z")"},
      {"JSON.stringify(new Date(NaN))", "null"},
      {"JSON.stringify([NaN, Infinity, -1.5, true, null])", "[null,null,-1.5,true,null]"},
      {"JSON.stringify([new Number(1), new String('s'), new Boolean(false)])", R"([1,"s",false])"},
      {"JSON.stringify({e: {}, a: []})", R"({"e":{},"a":[]})"},
      {"JSON.stringify({a: 1, b: [1, {c: 2}]}, null, 2)",
       "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    {\n      \"c\": 2\n    }\n  ]\n}"},
      {"JSON.stringify([1], null, '--')", "[\n--1\n]"},
      {"JSON.stringify([1], null, 12).length", "17"},
      {"JSON.stringify({a: 1, b: 2, c: 3}, ['c', 1, 'a', 'none'])", R"({"c":3,"a":1})"},
      {"JSON.stringify({a: 1, b: 'x'}, function (key, value) { return typeof value == 'number' ? "
       "value * 2 : value })",
       R"({"a":2,"b":"x"})"},
      {"JSON.stringify({toJSON: function (key) { return 'at [' + key + ']' }})", R"("at []")"},
      {"try { JSON.stringify(1, 5) } catch (e) { e.name + ':' + e.message }",
       "Error:JSON.stringify"},
      {"typeof JSON.stringify(undefined)", "undefined"},
      {"typeof JSON.stringify(function () {})", "undefined"},
      {"var proto = {inherited: 1}; var F = function () { this.own = 2 }; F.prototype = proto; "
       "JSON.stringify(new F())",
       R"({"own":2})"},
  };
  Check(cases);
}

TEST_F(JsonFallbackTest, ParseAcceptsJsonAndNothingElse) {
  // The reviver sees the deepest keys first and ends with the root key "", as "b,a," shows. Empty
  // input throws SyntaxError.
  const ScriptCase cases[] = {
      {"String(JSON.parse).indexOf('[native code]') >= 0", "False"},
      {R"(JSON.stringify(JSON.parse('{"a":[1,-2.5e3,{"b":null}],"c":"x\\u0041\\n","t":true}')))",
       R"({"a":[1,-2500,{"b":null}],"c":"xA\n","t":true})"},
      {"JSON.parse('  [ [ ], { } ]  ').length", "2"},
      {"JSON.parse('\"a\\u2028b\\u0000c\"').length", "5"},
      {"JSON.stringify(JSON.parse('{\"a\":1,\"b\":{\"c\":2}}', function (key, value) { "
       "return key == 'a' ? undefined : typeof value == 'number' ? value + 1 : value }))",
       R"({"b":{"c":3}})"},
      {"var keys = []; JSON.parse('{\"a\":{\"b\":1}}', function (key, value) { keys.push(key); "
       "return value }); keys.join()",
       "b,a,"},
      {"try { JSON.parse(''); 'parsed' } catch (e) { e.name }", "SyntaxError"},
  };
  Check(cases);

  // Several rejected texts would run code if they were evaluated; each one that does assigns ran.
  const char* rejected[] = {
      "alert(1)",
      "(function () { ran = 1 })()",
      "{\"a\":1}; ran = 1",
      "{'a':1}",
      "{a:1}",
      "[1,]x",
      "\"unterminated",
      "ran = 1",
  };
  for (const char* text : rejected) {
    // Declaring input first gives CodeObject an input property that the next line can set.
    ComCallMethod(engine, "Eval", "var input = '';");
    // The text reaches the script as a property value rather than being spliced into the
    // expression, so its quotes need no escaping.
    ComSetProperty(ComGetObjectProperty(engine, "CodeObject"), "input", text);
    EXPECT_EQ(ComCallTextMethod(engine, "Eval",
                                "try { JSON.parse(input); 'parsed' } catch (e) { e.name + ':' + "
                                "e.message }"),
              "SyntaxError:JSON.parse")
        << text;
  }
  // ran stays undefined only if none of the rejected texts was executed.
  EXPECT_EQ(ComCallTextMethod(engine, "Eval", "typeof ran"), "undefined");
}

} // namespace
