/*
 * Gives window tests a running application and main form over a temporary folder, plus helpers
 * that drive the Qt widgets behind the form. SetUp creates the form but leaves it hidden, so a
 * test can write its files and options first and then call ShowWindow. The assertions inside the
 * void helpers return only from the helper, so the calling test runs on after a failure.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MainFrm.h"

// Readable failures for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& S, std::ostream* Out) { *Out << '"' << S.toStdString() << '"'; }
// Googletest finds PrintTo by argument-dependent lookup, so the overloads have to stand in Qt's
// namespace.
inline void PrintTo(const QStringList& L, std::ostream* Out) {
  *Out << '{' << L.join(QStringLiteral(", ")).toStdString() << '}';
}
QT_END_NAMESPACE
#include "SysUtils.h"

using namespace orvane;

// Returns an empty string for a missing file as well as an empty one; binary mode keeps line
// endings as stored.
inline std::string ReadAll(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

inline void ChooseFile(QWidget* Dialog, const std::string& Path) {
  // This is the object name inside Qt's own file dialog; a native dialog has no such child.
  auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(Name, nullptr);
  Name->setText(QString::fromStdString(Path));
  static_cast<QDialog*>(Dialog)->accept();
}

// The user turns to another window and back: the real activation path.
inline void TurnAwayAndBack(QMainWindow* Main) {
  QWidget Other;
  Other.resize(100, 100);
  Other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Other));
  Other.windowHandle()->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Other));
  Main->windowHandle()->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main));
}

inline void PressButton(QWidget* Box, QMessageBox::StandardButton Button) {
  auto* Message = qobject_cast<QMessageBox*>(Box);
  ASSERT_NE(Message, nullptr);
  // Box must offer Button, because button() returns null for one it lacks.
  Message->button(Button)->click();
}

// The demonstration window with real widgets, offscreen, in a fresh folder
// that stands for the program's own.
class TWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the counter keeps tests within one run apart.
    Folder = std::filesystem::temp_directory_path() /
             ("quillmere-qt-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    SetCommandLine({(Folder / "quillmere").string()});
    App = std::make_unique<TApplication>();
    App->SetTitle("Quillmere");
    App->CreateForm(Form);
  }
  void TearDown() override {
    App.reset();
    QApplication::processEvents();
    std::filesystem::remove_all(Folder);
  }

  void ShowWindow() {
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  }
  // Replaces the whole options file; {"a", "b"} becomes File0=a and File1=b.
  void WriteRecentList(const std::vector<std::string>& Names) {
    std::ofstream Ini(Folder / "Options.ini");
    Ini << "[RecentFiles]\n";
    for (size_t i = 0; i < Names.size(); ++i) Ini << "File" << i << "=" << Names[i] << "\n";
  }
  std::string MakeFile(const std::string& Name, const std::string& Content) {
    // The temporary stream closes at the end of this statement, so the content is written before
    // the path is returned.
    std::ofstream(Folder / Name, std::ios::binary) << Content;
    return (Folder / Name).string();
  }

  QMainWindow* Window() const { return dynamic_cast<QMainWindow*>(Form->Peer()); }
  template <class W>
  W* WidgetOf(TControl* Control) const {
    auto* Widget = dynamic_cast<W*>(Control->Peer());
    // A memo's view stands inside its pane, with the find and status bars.
    if (!Widget)
      if (auto* Pane = dynamic_cast<QWidget*>(Control->Peer())) Widget = Pane->findChild<W*>();
    return Widget;
  }
  QMenu* FileMenuWidget() const { return Window()->menuBar()->actions().at(0)->menu(); }
  // Lists texts in menu order, with "-" for a visible separator.
  QStringList VisibleFileMenuTexts() const {
    QStringList Texts;
    for (QAction* Action : FileMenuWidget()->actions())
      if (Action->isVisible()) Texts << (Action->isSeparator() ? QStringLiteral("-") : Action->text());
    return Texts;
  }

  // Static, because googletest builds a new fixture object for each test.
  static inline int Counter = 0;
  std::filesystem::path Folder;
  std::unique_ptr<TApplication> App;
  TMainForm* Form = nullptr;
};
