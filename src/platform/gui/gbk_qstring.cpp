/*
 * Converts between the program's GBK text and QString through an intermediate UTF-16 string, using
 * the kernel's codepage conversions with CP_GBK.
 */
#include "platform/gui/gbk_qstring.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/wide_strings.h"

QString GbkToQString(const Text& text) {
  const std::u16string wide = MultiByteToUtf16String(TextContent(text), CP_GBK);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

Text QStringToGbk(const QString& text) {
  // The view spans text.size() UTF-16 units, so a surrogate pair counts as two.
  return Utf16ToMultiByteString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                    static_cast<size_t>(text.size())),
                                CP_GBK);
}
