/*
 * Decodes picture bytes, scales them to fit a box, and shows the result centred in a widget.
 * FitPicture does the decoding and scaling and may run off the GUI thread. PictureBox keeps the
 * original bytes but only the fitted image, and refits from the bytes when a resize would change
 * the fitted size. Palette pictures that shrink are averaged by hand instead of through Qt's
 * scaling.
 */
#include "platform/gui/picture_box.h"

#include "platform/gui/picture_decoder.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Largest size inside box that keeps the picture's aspect; e.g. 400x200 into 100x100 gives 100x50.
QSize FittedSize(QSize picture, QSize box) { return picture.scaled(box, Qt::KeepAspectRatio); }

// The share of each source line in each line of a result `to` lines long, made from `from` lines:
// result line i covers the source from i * from / to to (i + 1) * from / to.
struct LineShare {
  int line;
  double share;
};
std::vector<std::vector<LineShare>> LineShares(int from, int to) {
  std::vector<std::vector<LineShare>> shares(static_cast<std::size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double begin = i * step;
    const double end = (i + 1) * step;
    for (int line = static_cast<int>(begin); line < from && line < end; ++line) {
      const double share = (std::min<double>(end, line + 1) - std::max<double>(begin, line)) / step;
      if (share > 0) shares[static_cast<std::size_t>(i)].push_back({line, share});
    }
  }
  return shares;
}

// A palette picture made smaller without the full-colour copy that Qt's scaling makes first. Each
// pixel of the result is the mean of the picture's area under it, weighted by alpha, as Qt's
// smooth scaling has it.
QImage ShrinkPalettePicture(const QImage& picture, QSize size) {
  QImage result(size, QImage::Format_ARGB32_Premultiplied);
  if (result.isNull()) return {};
  // Premultiplied palette entries, so that transparent pixels lend no colour to the mean.
  std::array<std::array<double, 4>, 256> palette{};
  const QList<QRgb> colours = picture.colorTable();
  // Entries past the colour table or past 256 stay all zero and count as fully transparent.
  for (int i = 0; i < colours.size() && i < 256; ++i) {
    const double alpha = qAlpha(colours[i]);
    palette[static_cast<std::size_t>(i)] = {qRed(colours[i]) * alpha / 255,
                                            qGreen(colours[i]) * alpha / 255,
                                            qBlue(colours[i]) * alpha / 255, alpha};
  }
  const auto columns = LineShares(picture.width(), size.width());
  const auto rows = LineShares(picture.height(), size.height());
  std::vector<std::array<double, 4>> sums(static_cast<std::size_t>(size.width()));
  for (int y = 0; y < size.height(); ++y) {
    std::fill(sums.begin(), sums.end(), std::array<double, 4>{});
    for (const LineShare& row : rows[static_cast<std::size_t>(y)]) {
      const uchar* indices = picture.constScanLine(row.line);
      for (int x = 0; x < size.width(); ++x) {
        std::array<double, 4>& sum = sums[static_cast<std::size_t>(x)];
        for (const LineShare& column : columns[static_cast<std::size_t>(x)]) {
          const auto& colour = palette[indices[column.line]];
          // The share of the source pixel's area in the result pixel's area; one result pixel's
          // weights sum to 1, so the sums stay within 0 to 255.
          const double weight = row.share * column.share;
          for (std::size_t channel = 0; channel < 4; ++channel)
            sum[channel] += colour[channel] * weight;
        }
      }
    }
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const std::array<double, 4>& sum = sums[static_cast<std::size_t>(x)];
      // Rounds to nearest; channels stay premultiplied like the result format, so colour never
      // exceeds alpha.
      const auto value = [](double channel) { return static_cast<int>(channel + 0.5); };
      line[x] = qRgba(value(sum[0]), value(sum[1]), value(sum[2]), value(sum[3]));
    }
  }
  return result;
}

} // namespace

FittedPicture FitPicture(const Bytes& bytes, QSize box) {
  const QImage decoded = DecodePicture(bytes);
  const QSize fitted = FittedSize(decoded.size(), box);
  // Bytes that did not decode, or a box with no room, give the picture's size (empty when
  // undecoded) and no image to show.
  if (decoded.isNull() || fitted.isEmpty()) return {decoded.size(), QImage()};
  // Only shrinking takes the palette path; enlarging, and every other format, goes through Qt's
  // smooth scaling.
  if (decoded.format() == QImage::Format_Indexed8 && fitted.width() <= decoded.width() &&
      fitted.height() <= decoded.height())
    return {decoded.size(), ShrinkPalettePicture(decoded, fitted)};
  return {decoded.size(), decoded.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::SetPicture(const Bytes& bytes) { SetPicture(bytes, FitPicture(bytes, size())); }

void PictureBox::SetPicture(const Bytes& bytes, FittedPicture fitted) {
  bytes_ = bytes;
  fitted_ = std::move(fitted);
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  const QImage& shown = fitted_.shown;
  if (shown.isNull()) return;
  // Integer halves of the spare room; e.g. a 100x50 image in a 100x100 box is drawn from (0, 25).
  const QRect target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                     shown.height());
  QPainter painter(this);
  painter.drawImage(target, shown);
}

void PictureBox::resizeEvent(QResizeEvent*) {
  // Refits only when the new size changes the fitted size; undecoded bytes are never refitted.
  if (fitted_.pictureSize.isEmpty() ||
      FittedSize(fitted_.pictureSize, size()) == fitted_.shown.size())
    return;
  SetPicture(bytes_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (pressed) pressed(event->button());
}
