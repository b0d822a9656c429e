#include "platform/gui/picture_box.h"

#include "platform/gui/picture_decoder.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QSize FittedSize(QSize picture, QSize box) { return picture.scaled(box, Qt::KeepAspectRatio); }

} // namespace

FittedPicture FitPicture(const Bytes& bytes, QSize box) {
  const QImage decoded = DecodePicture(bytes);
  const QSize fitted = FittedSize(decoded.size(), box);
  if (decoded.isNull() || fitted.isEmpty()) return {decoded.size(), QImage()};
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
  const QRect target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                     shown.height());
  QPainter painter(this);
  painter.drawImage(target, shown);
}

void PictureBox::resizeEvent(QResizeEvent*) {
  if (fitted_.pictureSize.isEmpty() ||
      FittedSize(fitted_.pictureSize, size()) == fitted_.shown.size())
    return;
  SetPicture(bytes_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (pressed) pressed(event->button());
}
