#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Zolv");
  QLabel placeholder("Zolv");
  placeholder.setAlignment(Qt::AlignCenter);
  placeholder.resize(480, 320);
  placeholder.show();
  return QApplication::exec();
}
