/*
 * Holds the details of the last script error as a plain record, which Record fills from an engine
 * fault and Clear resets. Property reads are answered from that record by name, and Clear can also
 * be called as a member.
 */
#include "platform/objects/script_error_object.h"

namespace {

// Numbered as JScript numbers the commonest error of each kind.
std::int32_t ErrorNumber(duk_errcode_t code) {
  switch (code) {
  case DUK_ERR_SYNTAX_ERROR:
    return 1002;
  case DUK_ERR_REFERENCE_ERROR:
    return 5009;
  case DUK_ERR_TYPE_ERROR:
    return 5007;
  case DUK_ERR_RANGE_ERROR:
    return 5029;
  default:
    // Every other engine error code, including a plain Error, gets this same number.
    return 5022;
  }
}

std::u16string_view LineOf(std::u16string_view text, std::int32_t line) {
  // Skips line minus one newline-terminated lines. A text with fewer lines gives an empty view,
  // and a line of 0 or less gives the first line.
  for (std::int32_t current = 1; current < line; ++current) {
    const auto end = text.find(u'\n');
    if (end == std::u16string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  const auto end = text.find_first_of(u"\r\n");
  return end == std::u16string_view::npos ? text : text.substr(0, end);
}

} // namespace

HRESULT ScriptErrorObject::Invoke(std::string_view name, DispatchKind kind,
                                  std::span<const Variant> arguments, Variant& result) {
  result = std::monostate{};
  if (kind == DispatchKind::PropertyPut) return DISP_E_MEMBERNOTFOUND;
  if (!arguments.empty()) return DISP_E_BADPARAMCOUNT;
  if (NamesMatch(name, "Number")) result = details_.number;
  else if (NamesMatch(name, "Source")) result = details_.source;
  else if (NamesMatch(name, "Description")) result = details_.description;
  else if (NamesMatch(name, "HelpFile")) result = details_.helpFile;
  else if (NamesMatch(name, "HelpContext")) result = details_.helpContext;
  else if (NamesMatch(name, "Text")) result = details_.text;
  else if (NamesMatch(name, "Line")) result = details_.line;
  else if (NamesMatch(name, "Column")) result = details_.column;
  else if (NamesMatch(name, "Clear")) Clear();
  else return DISP_E_MEMBERNOTFOUND;
  return S_OK;
}

void ScriptErrorObject::Clear() { details_ = {}; }

void ScriptErrorObject::Record(const ScriptFault& fault, bool duringCompilation,
                               std::u16string_view sourceText) {
  details_ = {};
  details_.number = ErrorNumber(fault.code);
  details_.source = duringCompilation ? u"JScript compilation error" : u"JScript runtime error";
  details_.description = fault.message;
  details_.line = fault.line;
  // Only a compilation error copies the failing source line; a runtime error leaves Text empty.
  if (duringCompilation) details_.text = LineOf(sourceText, fault.line);
}
