#include "platform/gui/picture_box.h"

#include "platform/gui/picture_decoder.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::SetPicture(const Bytes& bytes) {
  bytes_ = bytes;
  image_ = DecodePicture(bytes);
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QSize shown = image_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                     shown.height());
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (pressed) pressed(event->button());
}
