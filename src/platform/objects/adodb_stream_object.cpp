/*
 * Implements an in-memory stream object that is reached by name through Invoke. Bytes go in with
 * Write in binary mode. ReadText in text mode decodes the bytes from the current position with
 * iconv into UTF-16. Open and Close both empty the buffer and reset the position, and Write,
 * ReadText and setting Position all need the stream to be open. Type may change only at position
 * 0, and Mode only while the stream is closed. So reading written bytes as text takes Open, Write,
 * setting Position to 0, setting Type to text and Charset, then ReadText.
 */
#include "platform/objects/adodb_stream_object.h"

#include "platform/com/dispatch.h"
#include "platform/com/variant_conversion.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

constexpr std::int32_t kTypeBinary = 1;
constexpr std::int32_t kTypeText = 2;
constexpr std::int32_t kReadAll = -1;
// "Operation is not allowed in this context", as the object reports it.
constexpr HRESULT kNotAllowed = static_cast<HRESULT>(0x800A0E7D);

// The iconv name of a charset; "Unicode" is ADO's name for UTF-16LE.
std::string IconvName(const std::u16string& charset) {
  // Narrows each unit to a char. This loses nothing, because IsCharsetName has already limited
  // charset_ to ASCII letters, digits and - _ . :.
  std::string name(charset.begin(), charset.end());
  // Other names go to iconv unchanged, so one that iconv does not know makes ReadText fail with
  // E_INVALIDARG.
  return NamesMatch(name, "Unicode") ? "UTF-16LE" : name;
}

bool IsCharsetName(const std::u16string& charset) {
  // An empty name is refused. The allowed characters are all ASCII, which keeps the narrowing in
  // IconvName exact.
  return !charset.empty() && std::all_of(charset.begin(), charset.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_' || c == u'.' || c == u':';
  });
}

// The one value of a property assignment as an integer; the HRESULT to fail with otherwise.
HRESULT IntegerPutValue(std::span<const Variant> arguments, std::int32_t& value) {
  if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
  const auto integer = CoerceToInt32(arguments[0]);
  if (!integer) return DISP_E_TYPEMISMATCH;
  value = *integer;
  return S_OK;
}

class Converter {
public:
  explicit Converter(const std::string& from) : handle_(iconv_open("UTF-16LE", from.c_str())) {}
  ~Converter() {
    if (Usable()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Bytes the character set does not allow become U+FFFD, each, and decoding goes on behind them.
  std::u16string Decode(const std::uint8_t* data, std::size_t length) {
    std::u16string text;
    char16_t buffer[4096];
    auto* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(data));
    std::size_t inLeft = length;
    while (inLeft > 0) {
      auto* out = reinterpret_cast<char*>(buffer);
      std::size_t outLeft = sizeof buffer;
      // Each call fills at most 4096 units. E2BIG only means the buffer is full, so the loop
      // appends what was converted and goes on.
      const std::size_t converted = iconv(handle_, &in, &inLeft, &out, &outLeft);
      text.append(buffer, (sizeof buffer - outLeft) / sizeof(char16_t));
      // On EILSEQ one byte is replaced by U+FFFD and skipped, and then the state is reset. On
      // EINVAL, a character cut off at the end, a single U+FFFD ends the text. With charset utf-8,
      // the bytes 41 FF 42 give A, U+FFFD, B.
      if (converted == static_cast<std::size_t>(-1) && errno != E2BIG) {
        text += u'\uFFFD';
        if (errno == EINVAL) break;
        ++in;
        --inLeft;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return text;
  }

private:
  iconv_t handle_;
};

class AdodbStreamObject final : public DispatchObject {
public:
  HRESULT Invoke(std::string_view name, DispatchKind kind, std::span<const Variant> arguments,
                 Variant& result) override {
    result = std::monostate{};
    const bool isPut = kind == DispatchKind::PropertyPut;
    if (NamesMatch(name, "Type")) return isPut ? PutType(arguments) : Get(type_, result);
    if (NamesMatch(name, "Mode")) return isPut ? PutMode(arguments) : Get(mode_, result);
    if (NamesMatch(name, "Position"))
      return isPut ? PutPosition(arguments) : Get(static_cast<std::int32_t>(position_), result);
    if (NamesMatch(name, "Charset")) {
      if (!isPut) return Get(charset_, result);
      return PutCharset(arguments);
    }
    // Methods cannot be assigned to.
    if (isPut) return DISP_E_MEMBERNOTFOUND;
    if (NamesMatch(name, "Open")) return Open();
    if (NamesMatch(name, "Write")) return Write(arguments);
    if (NamesMatch(name, "ReadText")) return ReadText(arguments, result);
    if (NamesMatch(name, "Close")) return Close();
    return DISP_E_MEMBERNOTFOUND;
  }

private:
  template <typename Value> static HRESULT Get(const Value& value, Variant& result) {
    result = value;
    return S_OK;
  }

  HRESULT PutType(std::span<const Variant> arguments) {
    std::int32_t type;
    if (const HRESULT read = IntegerPutValue(arguments, type); FAILED(read)) return read;
    if (type != kTypeBinary && type != kTypeText) return E_INVALIDARG;
    // After a Write the position is past 0, so Position must be set back to 0 before Type can
    // change.
    if (position_ != 0) return kNotAllowed;
    type_ = type;
    return S_OK;
  }

  HRESULT PutMode(std::span<const Variant> arguments) {
    std::int32_t mode;
    if (const HRESULT read = IntegerPutValue(arguments, mode); FAILED(read)) return read;
    if (open_) return kNotAllowed;
    mode_ = mode;
    return S_OK;
  }

  HRESULT PutPosition(std::span<const Variant> arguments) {
    std::int32_t position;
    if (const HRESULT read = IntegerPutValue(arguments, position); FAILED(read)) return read;
    if (!open_) return kNotAllowed;
    // Position may equal the size but not pass it. With 10 bytes, 10 is accepted and 11 gives
    // E_INVALIDARG.
    if (position < 0 || static_cast<std::size_t>(position) > data_.size()) return E_INVALIDARG;
    position_ = static_cast<std::size_t>(position);
    return S_OK;
  }

  HRESULT PutCharset(std::span<const Variant> arguments) {
    if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
    const auto charset = CoerceToString(arguments[0]);
    if (!charset) return DISP_E_TYPEMISMATCH;
    if (!IsCharsetName(*charset)) return E_INVALIDARG;
    charset_ = *charset;
    return S_OK;
  }

  HRESULT Open() {
    if (open_) return kNotAllowed;
    open_ = true;
    data_.clear();
    position_ = 0;
    return S_OK;
  }

  HRESULT Write(std::span<const Variant> arguments) {
    if (arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
    // Only a byte array is accepted; any other Variant type gives DISP_E_TYPEMISMATCH.
    const auto* bytes = std::get_if<Bytes>(&arguments[0]);
    if (bytes == nullptr) return DISP_E_TYPEMISMATCH;
    if (!open_ || type_ != kTypeBinary) return kNotAllowed;
    // Writes over the bytes from the position on and grows the buffer as needed. Writing 10 bytes
    // at position 4 of a 6-byte buffer makes it 14 long, with the position at 14.
    const std::size_t end = position_ + bytes->size();
    if (end > data_.size()) data_.resize(end);
    std::copy(bytes->begin(), bytes->end(), data_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = end;
    return S_OK;
  }

  // Reads everything from the position on; a count of characters other than -1 (all) is not
  // supported.
  HRESULT ReadText(std::span<const Variant> arguments, Variant& result) {
    if (arguments.size() > 1) return DISP_E_BADPARAMCOUNT;
    // A missing or empty argument, or -1, reads everything. Any other count, or a value that does
    // not coerce to an integer, gives E_NOTIMPL.
    if (!arguments.empty() && !IsEmpty(arguments[0]) && CoerceToInt32(arguments[0]) != kReadAll)
      return E_NOTIMPL;
    if (!open_ || type_ != kTypeText) return kNotAllowed;
    // A fresh converter for each read, so no conversion state carries over from an earlier call.
    Converter converter(IconvName(charset_));
    if (!converter.Usable()) return E_INVALIDARG;
    std::u16string text = converter.Decode(data_.data() + position_, data_.size() - position_);
    if (position_ == 0 && text.starts_with(u'\uFEFF')) text.erase(0, 1);
    // The read consumes the rest of the buffer, so a second ReadText gives an empty string.
    position_ = data_.size();
    result = std::move(text);
    return S_OK;
  }

  HRESULT Close() {
    if (!open_) return kNotAllowed;
    open_ = false;
    data_.clear();
    position_ = 0;
    return S_OK;
  }

  // A new stream is binary and closed, with charset Unicode (UTF-16LE).
  std::int32_t type_ = kTypeBinary;
  std::int32_t mode_ = 0;
  std::u16string charset_ = u"Unicode";
  bool open_ = false;
  Bytes data_;
  // Counts bytes into data_ and never exceeds its size: Open and Close reset it to 0, Write grows
  // data_ up to it, and PutPosition and ReadText keep it within the size.
  std::size_t position_ = 0;
};

} // namespace

ObjectRef CreateAdodbStreamObject() { return std::make_shared<AdodbStreamObject>(); }
