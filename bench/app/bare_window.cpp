// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a window of
// about Orvane's size with Chinese text in it.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  window.resize(979, 800);
  QLabel label(QStringLiteral("这里是视频标题"), &window);
  label.move(16, 96);
  window.show();
  return QApplication::exec();
}
