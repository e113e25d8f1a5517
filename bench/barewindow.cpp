// A bare Qt window of the program's size with a plain text widget: what any
// Qt editor pays before doing anything of its own. Given a file, it shows it
// the plain way (read, decode, setPlainText) under the title "bare - <name>".
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QString>

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  QMainWindow Window;
  auto* Edit = new QPlainTextEdit(&Window);
  Window.setCentralWidget(Edit);
  Window.resize(534, 375);
  Window.setWindowTitle("barewindow");
  if (argc > 1) {
    QFile File(QString::fromLocal8Bit(argv[1]));
    if (File.open(QIODevice::ReadOnly)) {
      Edit->setPlainText(QString::fromUtf8(File.readAll()));
      Window.setWindowTitle("bare - " + QFileInfo(File.fileName()).completeBaseName());
    }
  }
  Window.show();
  return App.exec();
}
