#pragma once
// Turns the bytes of a PNG, JPEG, GIF, BMP or ICO file into an image. PNG goes through libpng's
// simplified read interface and JPEG through libjpeg; GIF, BMP and ICO through Qt's readers.
// Bytes that are none of these, or do not decode, give a null image.

#include "platform/kernel/text_types.h"

#include <QImage>

QImage DecodePicture(const Bytes& bytes);
