#pragma once
// A picture box: shows the picture given as file bytes, scaled to fit with its aspect kept, and
// gives back exactly the bytes it was given, whether they decoded or not.

#include "platform/kernel/text_types.h"

#include <QImage>
#include <QWidget>

#include <functional>

class PictureBox : public QWidget {
public:
  explicit PictureBox(QWidget* parent);

  void SetPicture(const Bytes& bytes);
  const Bytes& picture() const { return bytes_; }
  const QImage& image() const { return image_; }

  std::function<void(Qt::MouseButton)> pressed;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  Bytes bytes_;
  QImage image_;
};
