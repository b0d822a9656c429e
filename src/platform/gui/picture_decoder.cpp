#include "platform/gui/picture_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Pictures larger than this are refused before any pixel memory is taken, so that a forged
// header cannot make the program allocate gigabytes. It matches Qt's own reader limit (256 MB
// of 32-bit pixels).
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;
constexpr std::uint32_t kMaxSide = 32768;

bool FitsLimits(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

bool StartsWith(const Bytes& bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Reads the begun picture as palette indices with its palette; frees the image.
QImage ReadPalettePng(png_image& image) {
  image.format = PNG_FORMAT_BGRA_COLORMAP;
  std::vector<QRgb> palette(PNG_IMAGE_MAXIMUM_COLORMAP_COMPONENTS(image.format) / 4);
  QImage result(static_cast<int>(image.width), static_cast<int>(image.height),
                QImage::Format_Indexed8);
  if (result.isNull() ||
      png_image_finish_read(&image, nullptr, result.bits(),
                            static_cast<png_int_32>(result.bytesPerLine()), palette.data()) == 0) {
    png_image_free(&image);
    return {};
  }
  palette.resize(image.colormap_entries);
  result.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
  return result;
}

QImage DecodePng(const Bytes& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return {};
  if (!FitsLimits(image.width, image.height)) {
    png_image_free(&image);
    return {};
  }
  // 32-bit pixels in Qt's own word order (BGRA in memory), which it scales and draws without a
  // converted copy; a picture without alpha is marked opaque. A palette picture keeps its palette,
  // at a quarter of the memory.
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA bytes are Qt's 32-bit words");
  const bool opaque = (image.format & PNG_FORMAT_FLAG_ALPHA) == 0;
  if ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0) return ReadPalettePng(image);
  image.format = PNG_FORMAT_BGRA;
  QImage result(static_cast<int>(image.width), static_cast<int>(image.height),
                opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  if (result.isNull() ||
      png_image_finish_read(&image, nullptr, result.bits(),
                            static_cast<png_int_32>(result.bytesPerLine()), nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  return result;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void LeaveJpeg(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// Adobe writes CMYK JPEG data inverted, which is what nearly every CMYK JPEG is.
void CmykRowToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, unsigned width) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const unsigned k = cmyk[3];
    rgb[0] = static_cast<std::uint8_t>(cmyk[0] * k / 255);
    rgb[1] = static_cast<std::uint8_t>(cmyk[1] * k / 255);
    rgb[2] = static_cast<std::uint8_t>(cmyk[2] * k / 255);
  }
}

// Decodes into *out. Only plain values live in this frame, because a decoding error leaves it
// through longjmp; the image belongs to the caller.
bool ReadJpeg(const Bytes& bytes, QImage* out, std::vector<std::uint8_t>* cmykRow) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = LeaveJpeg;
  error.manager.output_message = IgnoreJpegMessage;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      !FitsLimits(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  *out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                QImage::Format_RGB888);
  if (out->isNull()) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (cmyk) cmykRow->resize(static_cast<size_t>(info.output_width) * 4);
  while (info.output_scanline < info.output_height) {
    std::uint8_t* line = out->scanLine(static_cast<int>(info.output_scanline));
    JSAMPROW row = cmyk ? cmykRow->data() : line;
    jpeg_read_scanlines(&info, &row, 1);
    if (cmyk) CmykRowToRgb(cmykRow->data(), line, info.output_width);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

QImage DecodeJpeg(const Bytes& bytes) {
  QImage image;
  std::vector<std::uint8_t> cmykRow;
  if (!ReadJpeg(bytes, &image, &cmykRow)) return {};
  return image;
}

QImage DecodeWithQt(const Bytes& bytes, const char* format) {
  return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), format);
}

} // namespace

QImage DecodePicture(const Bytes& bytes) {
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return DecodePng(bytes);
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return DecodeJpeg(bytes);
  if (StartsWith(bytes, {'G', 'I', 'F', '8'})) return DecodeWithQt(bytes, "GIF");
  if (StartsWith(bytes, {'B', 'M'})) return DecodeWithQt(bytes, "BMP");
  if (StartsWith(bytes, {0, 0, 1, 0})) return DecodeWithQt(bytes, "ICO");
  return {};
}
