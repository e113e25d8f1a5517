#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>

// A program's own QApplication, plain as a Qt program makes it: each test
// adopts it with an application object of the platform's.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication App(argc, argv);
  return RUN_ALL_TESTS();
}
