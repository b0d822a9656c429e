/*
 * Implements the RegExp object by running small ECMAScript functions in a fresh Duktape heap for
 * each call. The four properties are stored on the C++ side, turned into a pattern string and a
 * flag string, and passed with the subject as arguments. Execute reads the engine's array of exec
 * results into RegExpMatch values for MakeMatchCollection. Replace takes the engine's returned
 * string back through FinishScriptCall.
 */
#include "platform/objects/regexp_object.h"

#include "platform/com/dispatch.h"
#include "platform/com/variant_conversion.h"
#include "platform/objects/regexp_matches.h"
#include "platform/objects/script_heap.h"
#include "platform/objects/script_string.h"
#include "platform/objects/script_values.h"

#include <memory>

namespace {

// Both run inside the heap with their arguments passed as values, so neither the pattern nor the
// subject is ever read as script.
constexpr char kExecuteFunction[] = R"(function (pattern, flags, subject) {
  var expression = new RegExp(pattern, flags), found = [], match;
  while ((match = expression.exec(subject)) !== null) {
    found.push(match);
    if (!expression.global) break;
    if (match[0].length === 0) expression.lastIndex = match.index + 1;
  }
  return found;
})";

// The flags decide whether the replace acts on the first match only or on every match, since a
// RegExp with g replaces every occurrence.
constexpr char kReplaceFunction[] = R"(function (pattern, flags, subject, replacement) {
  return subject.replace(new RegExp(pattern, flags), replacement);
})";

// Compiles the source as a single function expression and leaves that function on the stack, where
// the caller pushes the arguments and calls it. The "regexp" string is the file name the engine
// attaches to the function.
void PushFunction(duk_context* context, const char* source) {
  duk_push_string(context, source);
  duk_push_string(context, "regexp");
  duk_compile(context, DUK_COMPILE_FUNCTION);
}

// Reads the array of exec results on top of the stack. Only reads, which cannot throw for the
// plain arrays that exec makes.
void ReadMatches(duk_context* context, std::vector<RegExpMatch>& matches) {
  // The stack top is the array returned by the execute function. Each element is an exec result
  // whose index 0 is the whole match and whose later indexes are the groups.
  const auto count = duk_get_length(context, -1);
  for (duk_uarridx_t i = 0; i < count; ++i) {
    duk_get_prop_index(context, -1, i);
    RegExpMatch& match = matches.emplace_back();
    // The index property is read and popped before the groups, so the match array is back at -1
    // for duk_get_length.
    duk_get_prop_string(context, -1, "index");
    match.firstIndex = duk_get_int(context, -1);
    duk_pop(context);
    const auto parts = duk_get_length(context, -1);
    for (duk_uarridx_t part = 0; part < parts; ++part) {
      duk_get_prop_index(context, -1, part);
      std::optional<std::u16string> text;
      // A group that did not take part is undefined in the exec array and stays nullopt; at index
      // 0 that would read as an empty string.
      if (duk_is_string(context, -1)) {
        duk_size_t length = 0;
        const char* bytes = duk_get_lstring(context, -1, &length);
        text = FromScriptString({bytes, length});
      }
      duk_pop(context);
      if (part == 0) match.value = text.value_or(std::u16string());
      else match.subMatches.push_back(std::move(text));
    }
    // Popping the match array puts the result array back at -1 for the next index.
    duk_pop(context);
  }
}

class RegExpObject final : public DispatchObject {
public:
  HRESULT Invoke(std::string_view name, DispatchKind kind, std::span<const Variant> arguments,
                 Variant& result) override {
    result = std::monostate{};
    if (NamesMatch(name, "Pattern")) return Property(kind, arguments, result, pattern_);
    if (NamesMatch(name, "IgnoreCase")) return Property(kind, arguments, result, ignoreCase_);
    if (NamesMatch(name, "Global")) return Property(kind, arguments, result, global_);
    if (NamesMatch(name, "Multiline")) return Property(kind, arguments, result, multiline_);
    // Properties are checked first so that they accept both get and put; below this point only
    // methods remain, and assignment to them is refused.
    if (kind == DispatchKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
    if (NamesMatch(name, "Execute")) {
      if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
      return Execute(arguments[0], result);
    }
    if (NamesMatch(name, "Replace")) {
      if (arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
      return Replace(arguments[0], arguments[1], result);
    }
    return DISP_E_MEMBERNOTFOUND;
  }

private:
  template <typename Value>
  static HRESULT Property(DispatchKind kind, std::span<const Variant> arguments, Variant& result,
                          Value& field) {
    if (kind != DispatchKind::PropertyPut) {
      if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
      result = field;
      return S_OK;
    }
    if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
    std::optional<Value> value;
    // Booleans take whatever CoerceToBool accepts; the only other instantiation, the pattern, goes
    // through CoerceToString.
    if constexpr (std::is_same_v<Value, bool>) value = CoerceToBool(arguments.front());
    else value = CoerceToString(arguments.front());
    // A failed conversion returns before the assignment, so the field keeps its previous value.
    if (!value) return DISP_E_TYPEMISMATCH;
    field = *value;
    return S_OK;
  }

  // The flags are built in the order g, i, m; with Global and IgnoreCase set and Multiline clear
  // this gives "gi".
  std::string Flags() const {
    std::string flags;
    if (global_) flags += 'g';
    if (ignoreCase_) flags += 'i';
    if (multiline_) flags += 'm';
    return flags;
  }

  // Each run gets a fresh heap: a run that ends in an error leaves nothing behind for the next.
  HRESULT Execute(const Variant& subjectArgument, Variant& result) {
    const auto subject = CoerceToString(subjectArgument);
    if (!subject) return DISP_E_TYPEMISMATCH;
    // Everything is converted to engine strings before the heap is entered, so the body only
    // pushes prepared bytes.
    const std::string pattern = ToScriptString(pattern_), flags = Flags(),
                      text = ToScriptString(*subject);
    std::vector<RegExpMatch> matches;
    auto body = [&](duk_context* context) {
      PushFunction(context, kExecuteFunction);
      duk_push_lstring(context, pattern.data(), pattern.size());
      duk_push_lstring(context, flags.data(), flags.size());
      duk_push_lstring(context, text.data(), text.size());
      duk_call(context, 3);
      ReadMatches(context, matches);
    };
    ScriptHeap heap;
    const HRESULT outcome = FinishScriptCall(heap, heap.Call(body), nullptr);
    // The match collection is built only when the call succeeded; otherwise the result stays
    // empty.
    if (SUCCEEDED(outcome)) result = MakeMatchCollection(std::move(matches));
    return outcome;
  }

  HRESULT Replace(const Variant& subjectArgument, const Variant& replacementArgument,
                  Variant& result) {
    const auto subject = CoerceToString(subjectArgument);
    const auto replacement = CoerceToString(replacementArgument);
    if (!subject || !replacement) return DISP_E_TYPEMISMATCH;
    const std::string pattern = ToScriptString(pattern_), flags = Flags(),
                      text = ToScriptString(*subject),
                      replacementText = ToScriptString(*replacement);
    auto body = [&](duk_context* context) {
      PushFunction(context, kReplaceFunction);
      duk_push_lstring(context, pattern.data(), pattern.size());
      duk_push_lstring(context, flags.data(), flags.size());
      duk_push_lstring(context, text.data(), text.size());
      duk_push_lstring(context, replacementText.data(), replacementText.size());
      duk_call(context, 4);
    };
    ScriptHeap heap;
    // Unlike Execute, the replaced string is read back into the result by FinishScriptCall itself.
    return FinishScriptCall(heap, heap.Call(body), &result);
  }

  std::u16string pattern_;
  bool ignoreCase_ = false;
  bool global_ = false;
  bool multiline_ = false;
};

} // namespace

ObjectRef CreateRegExp() { return std::make_shared<RegExpObject>(); }
