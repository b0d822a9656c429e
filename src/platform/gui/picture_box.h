#pragma once
// A picture box: shows the picture given as file bytes, scaled to fit with its aspect kept, and
// gives back exactly the bytes it was given, whether they decoded or not.

#include "platform/kernel/text_types.h"

#include <QImage>
#include <QWidget>

#include <functional>

// A picture decoded and fitted to a box: its own size (empty when the bytes did not decode) and
// the picture scaled to fit the box with its aspect kept. Safe on any thread, so that the pictures
// of a window can be decoded side by side.
struct FittedPicture {
  QSize pictureSize;
  QImage shown;
};
[[nodiscard]] FittedPicture FitPicture(const Bytes& bytes, QSize box);

class PictureBox : public QWidget {
public:
  explicit PictureBox(QWidget* parent);

  void SetPicture(const Bytes& bytes);
  // The same with the bytes already fitted to the box's present size.
  void SetPicture(const Bytes& bytes, FittedPicture fitted);
  const Bytes& picture() const { return bytes_; }
  // The size of the decoded picture; empty when the bytes did not decode.
  QSize pictureSize() const { return fitted_.pictureSize; }

  std::function<void(Qt::MouseButton)> pressed;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  // Only the picture as shown is kept, which is far smaller than the decoded one; the bytes stay
  // for a change of size.
  Bytes bytes_;
  FittedPicture fitted_;
};
