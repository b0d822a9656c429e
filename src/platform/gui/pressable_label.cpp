/*
 * A QLabel that shows wrapped plain text and passes each press's button to its pressed callback.
 */
#include "platform/gui/pressable_label.h"

#include <QMouseEvent>

PressableLabel::PressableLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

void PressableLabel::mousePressEvent(QMouseEvent* event) {
  if (pressed) pressed(event->button());
  QLabel::mousePressEvent(event);
}
