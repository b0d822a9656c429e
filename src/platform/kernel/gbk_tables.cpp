/*
 * Fills the code-page 936 tables by asking iconv about every single byte, every lead/trail pair
 * and every UTF-16 unit, one character at a time. Converter wraps one iconv handle and resets its
 * state before each character. DecodeOne keeps only results of exactly one UTF-16 unit. GetTables
 * builds the tables once under call_once, and BuildTablesAhead only starts that same build early
 * on a detached thread.
 */
#include "platform/kernel/gbk_tables.h"

#include <iconv.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace gbk {
namespace {

class Converter {
public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one whole character; returns the number of output bytes, 0 when iconv refuses it.
  size_t Convert(const char* in, size_t inLength, char* out, size_t outSize) {
    // Resets the conversion state so that whatever the previous character left behind cannot
    // affect this one.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* inPointer = const_cast<char*>(in);
    char* outPointer = out;
    size_t outLeft = outSize;
    // Input that is only partly consumed also counts as a refusal, so only complete characters are
    // reported.
    if (iconv(handle_, &inPointer, &inLength, &outPointer, &outLeft) == static_cast<size_t>(-1) ||
        inLength != 0)
      return 0;
    return outSize - outLeft;
  }

private:
  iconv_t handle_;
};

char16_t DecodeOne(Converter& toUtf16, const char* bytes, size_t length) {
  char out[8];
  // Any result other than two output bytes (one unit, no surrogate pair) leaves the entry 0, which
  // marks it unmapped.
  if (toUtf16.Convert(bytes, length, out, sizeof out) != 2) return 0;
  // The output is little-endian: bytes 0x2D 0x4E give the unit 0x4E2D.
  return static_cast<char16_t>(static_cast<std::uint8_t>(out[0]) | static_cast<std::uint8_t>(out[1])
                                                                       << 8);
}

void Build(Tables& tables) {
  Converter toUtf16("UTF-16LE", "CP936");
  Converter fromUtf16("CP936", "UTF-16LE");
  if (!toUtf16.valid() || !fromUtf16.valid()) {
    // Without glibc's CP936 only ASCII converts; everything else becomes U+FFFD or "?".
    for (int byte = 0; byte < 0x80; ++byte) {
      tables.singleByte[byte] = static_cast<char16_t>(byte);
      tables.encode[byte] = static_cast<std::uint16_t>(byte);
    }
    return;
  }
  for (int byte = 0; byte < 0x100; ++byte) {
    const char in = static_cast<char>(byte);
    tables.singleByte[byte] = byte == 0 ? 0 : DecodeOne(toUtf16, &in, 1);
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      tables.doubleByte[lead << 8 | trail] = DecodeOne(toUtf16, in, 2);
    }
  }
  for (int unit = 1; unit < 0x10000; ++unit) {
    // Lone surrogates are skipped, which leaves their encode entries at 0.
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    char out[4];
    switch (fromUtf16.Convert(in, 2, out, sizeof out)) {
    // One output byte is stored as it is, below 0x100. Two bytes are packed as lead << 8 | trail,
    // so 0xD6 0xD0 gives 0xD6D0.
    case 1:
      tables.encode[unit] = static_cast<std::uint8_t>(out[0]);
      break;
    case 2:
      tables.encode[unit] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(out[0]) << 8 |
                                                       static_cast<std::uint8_t>(out[1]));
      break;
    default:
      break;
    }
  }
}

} // namespace

const Tables& GetTables() {
  // Never destroyed, because workers that are not waited for may still convert text while the
  // process ends.
  static std::once_flag once;
  static Tables* tables = nullptr;
  std::call_once(once, [] {
    tables = new Tables;
    Build(*tables);
  });
  return *tables;
}

void BuildTablesAhead() {
  try {
    // Nothing waits for the thread: whoever needs the tables first waits in GetTables instead.
    std::thread([] { GetTables(); }).detach();
  } catch (const std::system_error&) {
  }
}

} // namespace gbk
