/*
 * Implements the Windows multibyte/UTF-16 calls for GBK, the ANSI code page and UTF-8, using GBK
 * lookup tables and hand-written UTF-8 coding. Each direction has one decode or encode loop
 * written against a sink. RunConversion runs that loop into a CountingSink for a size query or
 * into a BufferSink for real output, then turns the count into the Windows result and last error.
 * The public functions check arguments, resolve a -1 length and pick the loop by code page.
 */
#include "platform/kernel/codepage.h"

#include "platform/kernel/gbk_tables.h"
#include "platform/kernel/last_error.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// CP_ACP takes the GBK path below along with CP_GBK, since the converters test for CP_UTF8 alone.
bool IsSupported(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_GBK || codePage == CP_UTF8;
}

// Output sinks: the same conversion loop either counts what it would write or writes it, and
// never past the size it was given.
template <typename Unit> class CountingSink {
public:
  explicit CountingSink(Unit*, size_t) {}
  void Put(Unit) { ++count_; }
  size_t count() const { return count_; }
  bool overflowed() const { return false; }

private:
  size_t count_ = 0;
};

template <typename Unit> class BufferSink {
public:
  BufferSink(Unit* buffer, size_t size) : buffer_(buffer), size_(size) {}
  // Past the end it keeps counting but stops writing, so the buffer holds the prefix and the flag
  // marks the failure.
  void Put(Unit unit) {
    if (count_ < size_) buffer_[count_] = unit;
    else overflowed_ = true;
    ++count_;
  }
  size_t count() const { return count_; }
  bool overflowed() const { return overflowed_; }

private:
  Unit* buffer_;
  size_t size_;
  size_t count_ = 0;
  bool overflowed_ = false;
};

template <typename Sink> void PutCodePoint(Sink& sink, char32_t codePoint) {
  // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, whose top
  // ten bits 0x3D give D83D and low ten bits 0x200 give DE00.
  if (codePoint >= 0x10000) {
    codePoint -= 0x10000;
    sink.Put(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    sink.Put(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  } else {
    sink.Put(static_cast<char16_t>(codePoint));
  }
}

// Decodes UTF-8, replacing each maximal invalid subsequence with one U+FFFD.
template <typename Sink> void DecodeUtf8(const std::uint8_t* in, size_t length, Sink& sink) {
  size_t i = 0;
  while (i < length) {
    const std::uint8_t lead = in[i];
    if (lead < 0x80) {
      sink.Put(lead);
      ++i;
      continue;
    }
    int trailCount;
    char32_t codePoint;
    // These bounds shut out overlong forms and surrogates: after E0 the first trail must be at
    // least A0, after ED at most 9F, after F0 at least 90, after F4 at most 8F.
    std::uint8_t low = 0x80, high = 0xBF; // allowed range of the first trail byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailCount = 1;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailCount = 2;
      codePoint = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailCount = 3;
      codePoint = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // C0, C1, F5 to FF and stray trail bytes each count as one invalid byte.
      sink.Put(kReplacement);
      ++i;
      continue;
    }
    size_t next = i + 1;
    int seen = 0;
    for (; seen < trailCount && next < length; ++seen, ++next) {
      const std::uint8_t trail = in[next];
      if (trail < low || trail > high) break;
      codePoint = codePoint << 6 | (trail & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    if (seen == trailCount) PutCodePoint(sink, codePoint);
    else sink.Put(kReplacement);
    // On a bad trail, next points at that byte, so it is read again as a lead: E2 82 41 gives one
    // U+FFFD, then "A". A sequence cut off by the end of input also gives one U+FFFD.
    i = next;
  }
}

template <typename Sink> void DecodeGbk(const std::uint8_t* in, size_t length, Sink& sink) {
  const gbk::Tables& tables = gbk::GetTables();
  size_t i = 0;
  while (i < length) {
    const std::uint8_t byte = in[i];
    if (byte < 0x80) {
      sink.Put(byte);
      ++i;
      continue;
    }
    // CharacterLength is passed the remaining length, and in[i + 1] is read just when it gives 2.
    if (gbk::CharacterLength(in + i, length - i) == 2) {
      // A pair that the table does not map (the user-defined areas) is still one character:
      // decoding its second byte on its own could swallow the lead byte of the next one.
      const char16_t unit = tables.doubleByte[byte << 8 | in[i + 1]];
      sink.Put(unit != 0 ? unit : kReplacement);
      i += 2;
      continue;
    }
    // A high byte that does not start a pair is looked up alone; a zero entry means no mapping.
    const char16_t single = tables.singleByte[byte];
    sink.Put(single != 0 ? single : kReplacement);
    ++i;
  }
}

template <typename Sink> void EncodeUtf8(const char16_t* in, size_t length, Sink& sink) {
  for (size_t i = 0; i < length; ++i) {
    char32_t codePoint = in[i];
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x1F600,
    // written as F0 9F 98 80.
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      codePoint = kReplacement;
    }
    if (codePoint < 0x80) {
      sink.Put(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
      sink.Put(static_cast<char>(0xC0 | codePoint >> 6));
      sink.Put(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
      sink.Put(static_cast<char>(0xE0 | codePoint >> 12));
      sink.Put(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
      sink.Put(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
      sink.Put(static_cast<char>(0xF0 | codePoint >> 18));
      sink.Put(static_cast<char>(0x80 | (codePoint >> 12 & 0x3F)));
      sink.Put(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
      sink.Put(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
  }
}

// Returns whether the default character "?" had to stand in for something.
template <typename Sink> bool EncodeGbk(const char16_t* in, size_t length, Sink& sink) {
  const gbk::Tables& tables = gbk::GetTables();
  bool usedDefault = false;
  for (size_t i = 0; i < length; ++i) {
    const char16_t unit = in[i];
    if (unit < 0x80) {
      sink.Put(static_cast<char>(unit));
      continue;
    }
    // A zero entry means GBK has no character for the unit; nonzero codes under 0x100 take one
    // byte, others two with the high byte first.
    const std::uint16_t code = tables.encode[unit];
    if (code == 0) {
      // A surrogate pair stands for one character, so it gets one "?".
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00 &&
          in[i + 1] <= 0xDFFF)
        ++i;
      sink.Put('?');
      usedDefault = true;
    } else if (code < 0x100) {
      sink.Put(static_cast<char>(code));
    } else {
      sink.Put(static_cast<char>(code >> 8));
      sink.Put(static_cast<char>(code & 0xFF));
    }
  }
  return usedDefault;
}

// Runs a conversion either as a size query (size 0) or into the caller's buffer, with the
// Windows result and last-error rules. A result that an int cannot hold fails as too large.
template <typename Unit, typename Convert>
int RunConversion(Unit* destination, int destinationSize, Convert convert) {
  size_t count;
  if (destinationSize == 0) {
    CountingSink<Unit> counter(nullptr, 0);
    convert(counter);
    count = counter.count();
  } else {
    BufferSink<Unit> writer(destination, static_cast<size_t>(destinationSize));
    convert(writer);
    // The partial prefix stays in the caller's buffer, but the result is 0.
    if (writer.overflowed()) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    count = writer.count();
  }
  // Counting in size_t lets a result over INT_MAX be caught before the cast to int.
  if (count > static_cast<size_t>(std::numeric_limits<int>::max())) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<int>(count);
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR source, int sourceLength, LPWSTR destination,
                        int destinationSize) {
  // The flags are not read. A zero length is rejected rather than converted to nothing.
  if (source == nullptr || sourceLength == 0 || destinationSize < 0 ||
      (destinationSize > 0 && destination == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!IsSupported(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminating zero is converted too and counts in the result.
  const size_t length =
      sourceLength < 0 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);
  return RunConversion(destination, destinationSize, [&](auto& sink) {
    if (codePage == CP_UTF8) DecodeUtf8(bytes, length, sink);
    else DecodeGbk(bytes, length, sink);
  });
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceLength, LPSTR destination,
                        int destinationSize, LPCSTR, LPBOOL usedDefaultChar) {
  if (source == nullptr || sourceLength == 0 || destinationSize < 0 ||
      (destinationSize > 0 && destination == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!IsSupported(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t length = sourceLength < 0 ? static_cast<size_t>(lstrlenW(source)) + 1
                                         : static_cast<size_t>(sourceLength);
  bool usedDefault = false;
  // The default-character argument is not read: a GBK miss is written as "?", and the UTF-8 path
  // leaves usedDefault false.
  const int result = RunConversion(destination, destinationSize, [&](auto& sink) {
    if (codePage == CP_UTF8) EncodeUtf8(source, length, sink);
    else usedDefault = EncodeGbk(source, length, sink);
  });
  // The flag is reported even when the call failed for lack of room, and covers the whole source,
  // since the loop runs to its end.
  if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  return result;
}

int lstrlenW(LPCWSTR text) {
  if (text == nullptr) return 0;
  int length = 0;
  while (text[length] != 0) ++length;
  return length;
}
