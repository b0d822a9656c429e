// JsonDocument reading an answer of the service: Parse and the reads the program makes.

#include "script/json_document.h"
#include "fuzz_input.h"
#include "text/search.h"

// Fields: the answer (GBK text), flags.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzInput input(data, size);
  const Text& answer = input.Field(0);
  const bool literal = (input.Byte(1) & 1) != 0;

  JsonDocument document;
  ScriptErrorInfo error;
  const bool parsed = document.Parse(answer, literal, &error);
  for (const char* path : {"", "code", "data", "data.pages", "data.durl[0].url", "[0]"}) {
    (void)document.GetType(path);
    (void)document.GetText(path);
    (void)document.GetText(path, true);
    (void)document.GetCount(path);
    (void)document.GetElementText(0, path);
  }
  TextArray items;
  (void)document.GetMemberNames(items);
  (void)document.GetAllValues(items, "", true);
  const Text json = document.ToJsonText();
  if (!parsed) return 0;

  // What the document writes out reads back to the same text. A value holding U+2400 is left
  // out: the document keeps backslashes as that character and gives them back as backslashes.
  if (FindText(answer, "2400", 1, true) != -1) return 0;
  JsonDocument again;
  fuzz::Check(again.Parse(json), "a document's JSON parses");
  fuzz::Check(again.ToJsonText() == json, "a document's JSON reads back to itself");
  return 0;
}
