#pragma once
// Program text is GBK; Qt works in UTF-16. Every text crosses between them here.

#include "platform/kernel/text_types.h"

#include <QString>

// Reads up to the first zero byte, as every Text does.
QString GbkToQString(const Text& text);
Text QStringToGbk(const QString& text);
