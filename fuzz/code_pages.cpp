// Code-page conversions: the Windows functions with their size and buffer contract, and the
// program's routines built on them.

#include "text/code_pages.h"
#include "fuzz_input.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/wide_strings.h"
#include "text/base64.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Each conversion direction below is checked once for each of these code pages.
constexpr UINT kCodePages[] = {CP_GBK, CP_UTF8};

// The size query, the exact buffer and a buffer one unit short, each with a guard unit behind it.
template <typename Unit, typename Convert> void CheckBufferContract(Convert convert) {
  // A zero output size asks for the needed size. Zero or less means the input does not convert, so
  // there is no buffer to test.
  const int needed = convert(nullptr, 0);
  if (needed <= 0) return;
  // One extra unit of '#' sits behind the result as a guard that any overrun would change.
  std::vector<Unit> buffer(static_cast<std::size_t>(needed) + 1, Unit('#'));
  fuzz::Check(convert(buffer.data(), needed) == needed, "an exact buffer takes the whole result");
  fuzz::Check(buffer[static_cast<std::size_t>(needed)] == Unit('#'), "no write past the buffer");
  // The buffer is refilled so that the short-buffer check starts from guard values everywhere.
  std::fill(buffer.begin(), buffer.end(), Unit('#'));
  // With needed == 1, a size one short would be 0, which is the size query again rather than a
  // short buffer.
  if (needed > 1) {
    fuzz::Check(convert(buffer.data(), needed - 1) == 0, "a short buffer fails");
    fuzz::Check(GetLastError() == ERROR_INSUFFICIENT_BUFFER, "a short buffer says so");
    fuzz::Check(buffer[static_cast<std::size_t>(needed - 1)] == Unit('#'),
                "no write past a short buffer");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Caps the input so the byte count and the sizes derived from it stay within int.
  if (size > INT_MAX / 4) return 0;
  const auto* bytes = reinterpret_cast<const char*>(data);
  const int length = static_cast<int>(size);
  // The same bytes are read as UTF-16 units in pairs; an odd last byte is dropped.
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);
  const int unitCount = static_cast<int>(units.size());

  for (const UINT codePage : kCodePages) {
    if (length > 0)
      CheckBufferContract<WCHAR>([&](WCHAR* out, int outSize) {
        return MultiByteToWideChar(codePage, 0, bytes, length, out, outSize);
      });
    if (unitCount > 0)
      CheckBufferContract<char>([&](char* out, int outSize) {
        return WideCharToMultiByte(codePage, 0, units.data(), unitCount, out, outSize, nullptr,
                                   nullptr);
      });
  }

  // Every GBK character decodes to one unit, so counting out all units covers all the bytes.
  const std::string text(bytes, size);
  const std::u16string decoded = MultiByteToUtf16String(text, CP_GBK);
  fuzz::Check(GbkBytesOfUnits(text, decoded.size()) == text.size(),
              "the units of a GBK text count out all its bytes");

  const Bytes input(data, data + size);
  const Bytes wide = MultiByteToUtf16(input, 936);
  // The result is either empty or an even number of bytes whose last two are zero.
  fuzz::Check(wide.empty() || (wide.size() % 2 == 0 && wide[wide.size() - 1] == 0 &&
                               wide[wide.size() - 2] == 0),
              "UTF-16 from a code page ends with one zero unit");
  const Text gbk = Utf8BytesToGbk(input);
  fuzz::Check(gbk.find('\0') == Text::npos, "converted text holds no zero byte");
  (void)Utf16ToMultiByte(input, 65001);
  (void)Utf16ToGbk(input);
  (void)TextToUtf16(text, 936);
  // For example, 4 bytes give (4+2)/3*4 = 8 characters, and 0 bytes give 0.
  fuzz::Check(Base64Encode(input).size() == (size + 2) / 3 * 4, "Base64 gives 4 bytes for 3");
  return 0;
}
