#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <csignal>

#include "Backend.h"
#include "QtBackend.h"

using namespace orvane;

// One toolkit for the whole run, offscreen unless a display is asked for.
// Test discovery runs this binary without the test's environment, so the
// platform is chosen here rather than in CMake.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::signal(SIGXFSZ, SIG_IGN);
  // Qt's own file dialog, whatever platform theme the desktop running the
  // tests has: the tests drive its widgets.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  ::testing::InitGoogleTest(&argc, argv);
  SetBackend(CreateQtBackend(argc, argv));
  const int Result = RUN_ALL_TESTS();
  SetBackend(nullptr);
  return Result;
}
