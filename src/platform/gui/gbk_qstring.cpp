#include "platform/gui/gbk_qstring.h"

#include "platform/kernel/codepage.h"

#include <cstring>

QString GbkToQString(const Text& text) {
  const int length = static_cast<int>(std::strlen(text.c_str()));
  if (length == 0) return {};
  const int size = MultiByteToWideChar(CP_GBK, 0, text.c_str(), length, nullptr, 0);
  QString result(size, Qt::Uninitialized);
  MultiByteToWideChar(CP_GBK, 0, text.c_str(), length, reinterpret_cast<WCHAR*>(result.data()),
                      size);
  return result;
}

Text QStringToGbk(const QString& text) {
  if (text.isEmpty()) return {};
  const auto* source = reinterpret_cast<const WCHAR*>(text.utf16());
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_GBK, 0, source, length, nullptr, 0, nullptr, nullptr);
  Text result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_GBK, 0, source, length, result.data(), size, nullptr, nullptr);
  return result;
}
