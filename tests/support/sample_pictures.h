#pragma once
// Small pictures in each file format, made at test time.

#include "platform/kernel/text_types.h"

#include <QBuffer>
#include <QImage>

namespace sample_pictures {

// A 3 x 2 picture: red, green, blue on top; white, black, grey below.
inline QImage SamplePicture() {
  QImage image(3, 2, QImage::Format_RGB32);
  const QRgb pixels[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                             {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, pixels[y][x]);
  return image;
}

inline Bytes Encode(const QImage& image, const char* format) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 100);
  return Bytes(data.begin(), data.end());
}

// Qt writes no GIF, so this one is spelled out: 1 x 1, one red pixel.
inline Bytes RedPixelGif() {
  return {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0,   0,
          0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, 0x3B};
}

} // namespace sample_pictures
