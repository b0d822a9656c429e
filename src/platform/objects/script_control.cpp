/*
 * Implements the script control over one shared Duktape heap, which lives as long as the control
 * and any CodeObject it has handed out. AddCode and Eval both go through Run. Run clears the Error
 * object, requires a Language to be set, compiles or loads the text, calls it and reads back one
 * value; a thrown error is recorded on the Error object. AddCode texts long enough for the
 * compiled-program store are taken from it or dumped into it, so a later control given the same
 * text skips compilation.
 */
#include "platform/objects/script_control.h"

#include "platform/com/dispatch.h"
#include "platform/com/variant_conversion.h"
#include "platform/objects/compiled_programs.h"
#include "platform/objects/script_code_object.h"
#include "platform/objects/script_error_object.h"
#include "platform/objects/script_heap.h"
#include "platform/objects/script_string.h"
#include "platform/objects/script_values.h"

#include <cstring>

namespace {

bool IsJScriptName(const std::u16string& language) {
  std::string ascii;
  for (const char16_t unit : language) {
    // Any non-ASCII unit rejects the name outright, so narrowing the remaining units to char loses
    // nothing.
    if (unit >= 0x80) return false;
    ascii.push_back(static_cast<char>(unit));
  }
  return NamesMatch(ascii, "JavaScript") || NamesMatch(ascii, "JScript");
}

class ScriptControl final : public DispatchObject {
public:
  ScriptControl() : heap_(std::make_shared<ScriptHeap>()) {}

  bool usable() const { return heap_->usable(); }

  HRESULT Invoke(std::string_view name, DispatchKind kind, std::span<const Variant> arguments,
                 Variant& result) override {
    result = std::monostate{};
    if (NamesMatch(name, "Language")) {
      if (kind != DispatchKind::PropertyPut) {
        result = language_;
        return S_OK;
      }
      if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
      const auto language = CoerceToString(arguments.front());
      if (!language) return DISP_E_TYPEMISMATCH;
      // Only the two JavaScript names are accepted, and the stored text keeps the caller's
      // spelling and case.
      if (!IsJScriptName(*language)) return E_INVALIDARG;
      language_ = *language;
      return S_OK;
    }
    if (kind == DispatchKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
    if (NamesMatch(name, "AddCode") || NamesMatch(name, "Eval")) {
      if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
      const bool evaluate = NamesMatch(name, "Eval");
      Variant value;
      const HRESULT outcome = Run(arguments.front(), evaluate, value);
      // AddCode still runs the code and computes a value, but only Eval passes that value back.
      if (evaluate) result = std::move(value);
      return outcome;
    }
    if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
    if (NamesMatch(name, "Error")) {
      result = ObjectRef(error_);
      return S_OK;
    }
    if (NamesMatch(name, "CodeObject")) {
      result = ObjectRef(std::make_shared<ScriptCodeObject>(heap_));
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

private:
  // Eval compiles the text as eval code, whose completion value is the result; AddCode compiles it
  // as a program. Both run with the global object as scope.
  HRESULT Run(const Variant& codeArgument, bool evaluate, Variant& result) {
    error_->Clear();
    if (language_.empty()) return E_FAIL;
    const auto code = CoerceToString(codeArgument);
    if (!code) return DISP_E_TYPEMISMATCH;
    const std::string source = ToScriptString(*code);
    // Eval never uses the store: only program code is looked up here, and only program code is
    // dumped below.
    const auto bytecode = evaluate ? std::nullopt : FindCompiledProgram(source);
    std::string compiledNow;
    bool compiled = false;
    auto body = [&](duk_context* context) {
      if (bytecode) {
        std::memcpy(duk_push_fixed_buffer(context, bytecode->size()), bytecode->data(),
                    bytecode->size());
        duk_load_function(context);
      } else {
        duk_push_lstring(context, source.data(), source.size());
        duk_push_string(context, "code");
        duk_compile(context, evaluate ? DUK_COMPILE_EVAL : 0);
        if (!evaluate && source.size() >= kShortestKeptProgram) {
          // The compiled function is duplicated before dumping because duk_dump_function replaces
          // its operand with the bytecode buffer, and the original function must remain on the
          // stack to be called.
          duk_dup_top(context);
          duk_dump_function(context);
          duk_size_t size = 0;
          const auto* bytes = static_cast<const char*>(duk_get_buffer(context, -1, &size));
          compiledNow.assign(bytes, size);
          duk_pop(context);
        }
      }
      // This is set only once compile or load has returned, so a throw before this point is
      // recorded as a compilation error.
      compiled = true;
      duk_call(context, 0);
      MakeResultReadable(context);
    };
    const auto outcome = heap_->Call(body);
    // The bytecode is stored even when running the program threw, since compilation itself
    // succeeded.
    if (!compiledNow.empty()) KeepCompiledProgram(source, std::move(compiledNow));
    switch (outcome) {
    case ScriptHeap::Outcome::Returned:
      // The body left its value at the stack top. It is converted and then popped, so the heap's
      // stack does not grow from one call to the next.
      result = ReadScriptValue(heap_->context(), -1);
      heap_->Pop();
      return S_OK;
    case ScriptHeap::Outcome::Threw:
      error_->Record(heap_->TakeFault(), !compiled, *code);
      break;
    case ScriptHeap::Outcome::Unusable:
      return E_FAIL;
    }
    return DISP_E_EXCEPTION;
  }

  std::shared_ptr<ScriptHeap> heap_;
  std::shared_ptr<ScriptErrorObject> error_ = std::make_shared<ScriptErrorObject>();
  std::u16string language_;
};

} // namespace

ObjectRef CreateScriptControl() {
  auto control = std::make_shared<ScriptControl>();
  if (!control->usable()) return nullptr;
  return control;
}
