/*
 * Holds one JSON value in a global variable inside a script engine object, and reads and changes
 * it by building script text and evaluating it there. Create sets up the engine, the support
 * script and the globals str_Code and str_reg, so every later call depends on it having succeeded.
 * Backslashes in text values are stored as U+2400 and turned back whenever text is read out. Plain
 * text values go in through the global str_text, never as script text. Paths are resolved against
 * the variable name by QualifyPath before each use.
 */
#include "script/json_document.h"

#include "platform/com/apartment.h"
#include "platform/kernel/gbk_literal.h"
#include "script/json_support_script.h"
#include "text/com_calls.h"
#include "text/comparison.h"
#include "text/splitting.h"
#include "text/value_text.h"

#include <utility>

namespace {

// Turns U+2400 (the stored form of a backslash) back into a backslash inside the engine.
constexpr char kRestoreBackslashes[] = ".replace(str_reg, '\\\\')";

// The global that carries a text value into the engine as a string, so that no character of it
// is ever read as script.
constexpr char kTextValue[] = "str_text";

// Turns the stored U+2400 back into a backslash in the JSON text, since stringify leaves that
// character unescaped.
Text Stringified(const Text& expression) {
  return "JSON.stringify(" + expression + ")" + kRestoreBackslashes;
}

// The value's JSON for another document to hold: U+2400 goes across as its escape, so that the
// copy keeps its backslashes in their stored form and reads them back as the original does.
Text StringifiedForCopy(const Text& expression) {
  return "JSON.stringify(" + expression + ").replace(str_reg, '\\\\u2400')";
}

// For example, path "da.list" and index 2 give "da.list[2]".
Text Indexed(const Text& path, std::int32_t index) { return path + "[" + ToText(index) + "]"; }

} // namespace

JsonDocument::JsonDocument() : VarName("da") { Create(); }

// Shares the given engine and takes on no COM initialisation, so destroying this document does not
// call CoUninitialize.
JsonDocument::JsonDocument(const Text& varName, const ObjectRef& script, SharedEngine)
    : VarName(varName), Script(script) {}

JsonDocument::~JsonDocument() {
  ComRelease(Script);
  // CoUninitialize runs once for each initialisation this object counted.
  for (; comInitializations_ > 0; --comInitializations_) CoUninitialize();
}

JsonDocument::JsonDocument(JsonDocument&& other) noexcept
    : VarName(std::move(other.VarName)), Script(std::move(other.Script)),
      comInitializations_(std::exchange(other.comInitializations_, 0)) {}

// Swapping hands this object's old engine and COM count to the moved-from object, whose destructor
// then releases them.
JsonDocument& JsonDocument::operator=(JsonDocument&& other) noexcept {
  std::swap(VarName, other.VarName);
  std::swap(Script, other.Script);
  std::swap(comInitializations_, other.comInitializations_);
  return *this;
}

JsonDocument JsonDocument::Copy() const { return JsonDocument(VarName, Script, SharedEngine{}); }

void JsonDocument::Create() {
  // A thread that is already in the other model stays in it; only a counted initialisation is
  // undone later.
  if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) ++comInitializations_;
  // If the engine cannot be created, Script stays empty and later calls such as Parse return
  // false.
  if (!ComCreateObject(Script, "MSScriptControl.ScriptControl")) return;
  ComSetProperty(Script, "Language", "JavaScript");
  ComCallBoolMethod(Script, "AddCode", JsonSupportScript());
  // str_Code is U+2400 built from its code 9216, and str_reg matches every occurrence of it.
  EvalBool("var " + VarName +
           " = {}, str_Code = String.fromCharCode(9216), str_reg = new RegExp(str_Code, 'g')");
}

bool JsonDocument::Parse(const Text& text, bool /*literal*/, ScriptErrorInfo* error) {
  // An engine that is already present is dropped and rebuilt, so no earlier code or value carries
  // over into the new parse.
  if (!ComIsEmpty(Script)) {
    ComRelease(Script);
    Create();
  }
  if (ComIsEmpty(Script)) return false;
  EvalBool("var " + VarName + " = null");
  // The text is read by JSON.parse, never as script. A text that is not JSON leaves the value
  // null, and the error goes on to the Error object.
  PutText(VarName, text);
  ComCallMethod(Script, "AddCode",
                "try { " + VarName + " = JSON.parse(" + VarName + ") } catch (str_error) { " +
                    VarName + " = null; throw str_error }");
  // The error is read whether or not the parse failed.
  if (error != nullptr) ReadError(*error);
  // True only when the parse produced a non-null value.
  return EvalBool(VarName + " != null");
}

void JsonDocument::ReadError(ScriptErrorInfo& error) {
  ObjectRef scriptError = ComCallObjectMethod(Script, "Error");
  error.Number = ToInteger(ComGetNumberProperty(scriptError, "Number"));
  error.Source = ComGetTextProperty(scriptError, "Source");
  error.Description = ComGetTextProperty(scriptError, "Description");
  error.HelpFile = ComGetTextProperty(scriptError, "HelpFile");
  error.HelpContext = ToInteger(ComGetNumberProperty(scriptError, "HelpContext"));
  error.Text = ComGetTextProperty(scriptError, "Text");
  error.Line = ToInteger(ComGetNumberProperty(scriptError, "Line"));
  error.Column = ToInteger(ComGetNumberProperty(scriptError, "Column"));
  ComRelease(scriptError);
}

bool JsonDocument::Clear() { return EvalBool(VarName + " = {}"); }

Text JsonDocument::ToJsonText() { return EvalText(Stringified(VarName)); }

bool JsonDocument::SetValue(const Text& path, const Text& value, bool objectFlag) {
  Text qualified = path;
  // Done before the text branch as well, so that a relative path is already prefixed with the
  // variable name.
  const bool holdsValue = QualifyPath(qualified);
  if (!objectFlag) {
    PutText(kTextValue, value);
    // Backslashes in the text are replaced with U+2400 as it is stored.
    return EvalBool(qualified + " = " + kTextValue + ".replace(/\\\\/g, str_Code)");
  }
  const Text source = value.empty() ? Text("{}") : value;
  const Text kind = EvalText("Object.prototype.toString.call(" + qualified + ")");
  // An existing object is merged with the new source by get__extend instead of being replaced.
  if (holdsValue && kind == "[object Object]") {
    return EvalBool(qualified + " = get__extend(" + qualified + ", " + source + ")");
  }
  return EvalBool(qualified + " = eval(" + value + ")");
}

bool JsonDocument::SetExpression(const Text& path, const Text& expression) {
  return EvalBool(Qualified(path) + " = eval(" + expression + ")");
}

bool JsonDocument::QualifyPath(Text& path) {
  // A path that already starts with the variable name is kept only when it evaluates to something
  // non-null; otherwise it is prefixed. With VarName "da", "a.b" becomes "da.a.b", "[0]" becomes
  // "da[0]" and "" becomes "da". The result tells whether the final path is non-null.
  if (TextStartsWith(path, VarName) && EvalBool(path + " != null")) return true;
  if (path.empty()) path = VarName;
  else if (path.front() == '[') path = VarName + path;
  else path = VarName + "." + path;
  return EvalBool(path + " != null");
}

bool JsonDocument::Exists(const Text& path) {
  Text qualified = path;
  return QualifyPath(qualified);
}

std::int32_t JsonDocument::GetType(const Text& path) {
  const Text qualified = Qualified(path);
  // null and undefined both give 0, and a kind not in the table gives -1; a number, for example,
  // gives 2.
  if (EvalBool(qualified + " == null")) return 0;
  const Text kind = EvalText("Object.prototype.toString.call(" + qualified + ")");
  const struct {
    const char* kind;
    std::int32_t code;
  } kinds[] = {{"[object String]", 6},
               {"[object Array]", 5},
               {"[object Object]", 4},
               {"[object Number]", 2},
               {"[object Boolean]", 1}};
  for (const auto& known : kinds) {
    if (kind == known.kind) return known.code;
  }
  return -1;
}

Text JsonDocument::GetText(const Text& path, bool stringify) {
  const Text qualified = Qualified(path);
  if (stringify) return EvalText(Stringified(qualified));
  return EvalText(qualified + ".toString()" + kRestoreBackslashes);
}

std::int32_t JsonDocument::GetMemberNames(TextArray& names, const Text& path) {
  // The support script returns the names joined by CR LF, and the text is split back into an array
  // at those breaks.
  names = SplitText(EvalText("get__name_All(" + Qualified(path) + ")"), "\r\n");
  return static_cast<std::int32_t>(names.size());
}

std::int32_t JsonDocument::GetCount(const Text& path) {
  // The count comes back from the engine as a number and is converted to an integer.
  return ToInteger(ComCallNumberMethod(Script, "Eval", "get__count(" + Qualified(path) + ")"));
}

JsonDocument JsonDocument::GetObject(const Text& path) {
  JsonDocument made;
  made.Parse(EvalText(StringifiedForCopy(Qualified(path))));
  return made;
}

bool JsonDocument::ArrayAppend(const Text& value, const Text& path, bool raw, bool front) {
  const Text qualified = Qualified(path);
  // Anything that is not yet an array, including a missing member, is replaced by an empty array
  // before the value is added at the end, or at the front when front is set.
  return EvalBool("if (Object.prototype.toString.call(" + qualified + ") != '[object Array]') { " +
                  qualified + " = new Array() } " + qualified + (front ? ".unshift(" : ".push(") +
                  ElementValue(value, raw) + ")");
}

JsonDocument JsonDocument::GetElementObject(std::int32_t index, const Text& path) {
  JsonDocument made;
  made.Parse(EvalText(StringifiedForCopy(Indexed(Qualified(path), index))));
  return made;
}

Text JsonDocument::GetElementText(std::int32_t index, const Text& path, bool stringify) {
  const Text element = Indexed(Qualified(path), index);
  return EvalText(stringify ? Stringified(element) : element + kRestoreBackslashes);
}

bool JsonDocument::SetElement(std::int32_t index, const Text& path, const Text& value, bool raw) {
  return EvalBool(Indexed(Qualified(path), index) + " = " + ElementValue(value, raw));
}

bool JsonDocument::DeleteElement(std::int32_t index, const Text& path) {
  // Removes one element, and later elements move down one place.
  return EvalBool(Qualified(path) + ".splice(" + ToText(index) + ", 1)");
}

bool JsonDocument::DeleteMember(const Text& path) { return EvalBool("delete " + Qualified(path)); }

bool JsonDocument::SetNumber(const Text& path, double number) {
  return EvalBool(Qualified(path) + " = " + ToText(number));
}

double JsonDocument::GetNumber(const Text& path) {
  return ComCallNumberMethod(Script, "Eval", Qualified(path));
}

Text JsonDocument::GetJsonText(const Text& path) { return EvalText(Stringified(Qualified(path))); }

ObjectRef JsonDocument::GetScriptControl() const {
  ObjectRef reference;
  ComCopyReference(Script, reference);
  return reference;
}

std::int32_t JsonDocument::GetAllValues(TextArray& values, const Text& path, bool recursive) {
  const Text qualified = Qualified(path);
  const Text separator = "[2020年7月20日20时0分0秒]"_gbk;
  // str_all is reset to a new array before get__nodeValue runs, and after the call its contents
  // are joined.
  ComCallMethod(Script, "Eval", "var str_all = new Array()");
  ComCallMethod(Script, "Eval",
                "get__nodeValue(" + qualified + ", " + (recursive ? "true" : "false") + ")");
  // The same fixed marker is used to join the values and to split them again.
  values = SplitText(EvalText("str_all.join('" + separator + "')"), separator);
  return static_cast<std::int32_t>(values.size());
}

void JsonDocument::PutText(const Text& name, const Text& text) {
  // Setting a property on the engine's CodeObject makes the text reachable as a global of that
  // name, without it ever being read as script.
  ComSetProperty(ComGetObjectProperty(Script, "CodeObject"), name, text);
}

// Raw values go straight into the script text. Other values go through str_text, so each call
// replaces the text of the previous one, and a script can hold only one such value.
Text JsonDocument::ElementValue(const Text& value, bool raw) {
  if (raw) return value;
  PutText(kTextValue, value);
  return kTextValue;
}

Text JsonDocument::Qualified(const Text& path) {
  Text qualified = path;
  // The result of QualifyPath is ignored, so a path that does not exist is still returned in its
  // qualified form.
  QualifyPath(qualified);
  return qualified;
}

bool JsonDocument::EvalBool(const Text& script) {
  return ComCallBoolMethod(Script, "Eval", script);
}

Text JsonDocument::EvalText(const Text& script) {
  return ComCallTextMethod(Script, "Eval", script);
}
