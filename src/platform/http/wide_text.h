#pragma once
// UTF-16 text of the WinHTTP interfaces to and from the UTF-8 that goes over the wire. Bytes that
// are not UTF-8 become U+FFFD.

#include <string>
#include <string_view>

namespace http {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view bytes);

} // namespace http
