#pragma once
// One JSON value held in a script engine ("MSScriptControl.ScriptControl" running JavaScript) as
// the global variable `VarName`, read and written by path.
//
// A path is a member expression relative to the value: "" (the value itself), "code",
// "data.pages", "data.durl[0].url", "[0]". Each operation builds a short script out of fixed
// pieces, the variable name and the caller's path or value, and has the engine evaluate it; the
// engine is the only store. Texts written by SetValue keep their backslashes as U+2400 inside the
// engine, and the text-returning operations turn U+2400 back into a backslash.
//
// Parse never runs the text it is given: it reads it with JSON.parse, so any text that is not
// JSON leaves the value null. Text values (SetValue's text form, ArrayAppend and SetElement
// without the raw flag) enter the engine as string values, never as script. Paths, SetValue's
// object form, SetExpression and the raw forms of ArrayAppend and SetElement are script made by
// the program itself and are evaluated as such.
//
// A document lives on one thread. No operation reports a failure: a failing script gives false,
// the empty text, 0 or no items.

#include "platform/com/variant.h"
#include "platform/kernel/text_types.h"

#include <cstdint>

// What the engine said about the script run by Parse; numbers, then texts, as the engine's Error
// object has them.
struct ScriptErrorInfo {
  std::int32_t Number = 0;
  ::Text Source;
  ::Text Description;
  ::Text HelpFile;
  std::int32_t HelpContext = 0;
  ::Text Text;
  std::int32_t Line = 0;
  std::int32_t Column = 0;
};

class JsonDocument {
public:
  // An engine of its own holding an empty object.
  JsonDocument();
  ~JsonDocument();
  JsonDocument(JsonDocument&& other) noexcept;
  JsonDocument& operator=(JsonDocument&& other) noexcept;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  // A second document on the same engine: changes through one are seen through the other until a
  // Parse moves one of them to a new engine.
  [[nodiscard]] JsonDocument Copy() const;
  // Makes an engine holding the support script and an empty object; on failure the document has
  // no engine and every operation gives its empty result.
  void Create();
  // Moves the document to a fresh engine holding the value the text describes. The literal flag
  // is kept for callers; both forms read the text as JSON. True when the value is neither null
  // nor undefined. The error record, when given, gets what the engine said about the parse.
  bool Parse(const Text& text, bool literal = false, ScriptErrorInfo* error = nullptr);
  // The result of the writing operations is the assigned value as a boolean, not a success flag.
  bool Clear();
  Text ToJsonText();
  // The text as a string; with the object flag, the value as script, merged into an object that
  // the path holds and assigned anywhere else.
  bool SetValue(const Text& path = {}, const Text& value = {}, bool objectFlag = false);
  bool SetExpression(const Text& path = {}, const Text& expression = {});
  // Rewrites the path into an expression on the value variable (kept as it is when it already
  // names a value through the variable); true when the value there is neither null nor undefined.
  bool QualifyPath(Text& path);
  bool Exists(const Text& path = {});
  // 0 null or missing, 1 boolean, 2 number, 4 object, 5 array, 6 string, -1 anything else.
  std::int32_t GetType(const Text& path = {});
  // As the value's own text (numbers as the script writes them, arrays joined by commas), or
  // with the stringify flag as JSON.
  Text GetText(const Text& path = {}, bool stringify = false);
  // The names of an object's members that are not functions; no names for anything else.
  std::int32_t GetMemberNames(TextArray& names, const Text& path = {});
  // An array's length; 0 for anything else.
  std::int32_t GetCount(const Text& path = {});
  // A new document holding a copy of the value (of one element of the array) there.
  [[nodiscard]] JsonDocument GetObject(const Text& path = {});
  // The value goes in as a string unless the raw flag makes it script. A path that holds no array
  // gets an empty one first.
  bool ArrayAppend(const Text& value = {}, const Text& path = {}, bool raw = false,
                   bool front = false);
  [[nodiscard]] JsonDocument GetElementObject(std::int32_t index = 0, const Text& path = {});
  // Without the stringify flag only string elements give text.
  Text GetElementText(std::int32_t index = 0, const Text& path = {}, bool stringify = false);
  bool SetElement(std::int32_t index = 0, const Text& path = {}, const Text& value = {},
                  bool raw = false);
  bool DeleteElement(std::int32_t index = 0, const Text& path = {});
  bool DeleteMember(const Text& path = {});
  bool SetNumber(const Text& path = {}, double number = 0);
  double GetNumber(const Text& path = {});
  Text GetJsonText(const Text& path = {});
  // A further reference to the engine; the caller releases it.
  [[nodiscard]] ObjectRef GetScriptControl() const;
  // The string, number and boolean members of the value, in enumeration order; with the recursive
  // flag those of nested objects and arrays too, each where it stands.
  std::int32_t GetAllValues(TextArray& values, const Text& path = {}, bool recursive = false);

private:
  struct SharedEngine {};
  JsonDocument(const Text& varName, const ObjectRef& script, SharedEngine);

  // Sets the global `name` to the text as a string value.
  void PutText(const Text& name, const Text& text);
  // The script for an element value: the value itself when raw, else a string holding the text.
  Text ElementValue(const Text& value, bool raw);
  Text Qualified(const Text& path);
  bool EvalBool(const Text& script);
  Text EvalText(const Text& script);
  void ReadError(ScriptErrorInfo& error);

  Text VarName;
  ObjectRef Script;
  // The COM initialisations this document made and has to undo; a copy made none.
  int comInitializations_ = 0;
};
