#pragma once
// The script control's Error object: what the last failed AddCode or Eval of its control reported.
// Members Number, Source, Description, HelpFile, HelpContext, Text, Line, Column and Clear.

#include "platform/com/dispatch.h"
#include "platform/objects/script_heap.h"

#include <cstdint>
#include <string>

class ScriptErrorObject final : public DispatchObject {
public:
  HRESULT Invoke(std::string_view name, DispatchKind kind, std::span<const Variant> arguments,
                 Variant& result) override;

  void Clear();
  // `sourceText` is the text that was compiled; for a compilation error the line that failed is
  // taken from it.
  void Record(const ScriptFault& fault, bool duringCompilation, std::u16string_view sourceText);

private:
  struct Details {
    std::int32_t number = 0;
    std::u16string source;
    std::u16string description;
    std::u16string helpFile;
    std::int32_t helpContext = 0;
    std::u16string text;
    std::int32_t line = 0;
    std::int32_t column = 0; // the engine does not report columns
  };
  Details details_;
};
