// Decoding the bytes of a picture as a picture box is given them.

#include "platform/gui/picture_decoder.h"
#include "fuzz_input.h"

#include <QCoreApplication>

// Qt's image readers for GIF and ICO are plugins, found through an application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QImage image = DecodePicture(Bytes(data, data + size));
  // Our own decoders and Qt's readers alike take at most 256 MB for a picture.
  fuzz::Check(image.isNull() || image.sizeInBytes() <= 256ll * 1024 * 1024,
              "a decoded picture stays within the memory limit");
  return 0;
}
