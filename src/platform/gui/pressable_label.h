#pragma once
// A plain-text label that reports mouse presses: the kit's clickable label and the transparent
// label. Text from outside is never read as markup.

#include <QLabel>

#include <functional>

class PressableLabel : public QLabel {
public:
  explicit PressableLabel(QWidget* parent);

  std::function<void(Qt::MouseButton)> pressed;

protected:
  void mousePressEvent(QMouseEvent* event) override;
};
