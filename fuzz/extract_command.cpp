// The archive library's command line: parsing any line, and a line built the way the program
// builds it gives back the parts it was built from.

#include "outside/sevenzip/extract_command.h"
#include "engine/archive_extraction.h"
#include "fuzz_input.h"

#include <algorithm>

namespace {

// The program quotes every part and cuts it at its first zero byte; a part holding a double
// quote cannot be told apart from the line around it.
Text QuotablePart(const Text& field) {
  Text part = field;
  std::erase_if(part, [](char c) { return c == '"' || c == '\0'; });
  return part;
}

// Builds the line as SevenZipExtract does and checks what the parser reads out of it.
void CheckBuiltLine(const fuzz::FuzzInput& input) {
  const bool flat = (input.Byte(1) & 1) != 0;
  const Text archive = QuotablePart(input.Field(2));
  Text folder = QuotablePart(input.Field(3));
  if (!folder.ends_with('\\')) folder += '\\';
  const Text password = QuotablePart(input.Field(4));
  TextArray names;
  for (std::size_t i = 5; i < input.FieldCount(); ++i)
    names.push_back(QuotablePart(input.Field(i)));

  Text fileList;
  for (const Text& name : names) fileList += "\"" + name + "\" ";
  if (fileList.empty()) fileList = "*";
  const Text line = BuildExtractCommand(flat ? "e " : "x ", archive, folder, fileList) + " -p\"" +
                    password + "\"";

  const auto command = sevenzip::ParseExtractCommand(line.c_str());
  fuzz::Check(command.has_value() == !archive.empty(),
              "a built line parses when it names an archive");
  if (!command) return;
  const bool allEntries = std::ranges::find(names, "*") != names.end();
  fuzz::Check(command->flat == flat, "the mode reads back");
  fuzz::Check(command->archive == archive, "the archive reads back");
  fuzz::Check(command->folder == folder, "the folder reads back");
  fuzz::Check(command->password == password, "the password reads back");
  fuzz::Check(command->names == (allEntries ? TextArray() : names), "the names read back");
}

} // namespace

// Fields: a line to parse; a byte whose low bit is the flat mode; archive; folder; password; then
// one field per name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzInput input(data, size);
  if (const auto command = sevenzip::ParseExtractCommand(input.Field(0).c_str())) {
    fuzz::Check(!command->archive.empty(), "a parsed line names an archive");
    fuzz::Check(command->folder.ends_with('\\'), "a parsed line's folder ends in a backslash");
  }
  CheckBuiltLine(input);
  return 0;
}
