#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <orvane/Orvane.h>
#include <orvane/QtAdapter.h>
#include <orvane/SysUtils.h>
#include <orvane/Translate.h>

#include "../qt/ModalAnswerer.h"

using namespace orvane;

namespace {

// A window as a Qt program writes it, before it meets the component.
class TWindow : public QMainWindow {
 public:
  TWindow() : Edit(new QPlainTextEdit(this)) {
    setCentralWidget(Edit);
    Menu = menuBar()->addMenu(QStringLiteral("&File"));
    Menu->addAction(QStringLiteral("&New"));
    Menu->addAction(QStringLiteral("&Open..."));
    Menu->addSeparator();
    Menu->addAction(QStringLiteral("E&xit"));
  }
  QPlainTextEdit* Edit;
  QMenu* Menu;
  int OwnCloseEvents = 0;
  bool OwnCloseRefuses = false;

 protected:
  void closeEvent(QCloseEvent* Event) override {
    ++OwnCloseEvents;
    if (OwnCloseRefuses)
      Event->ignore();
    else
      QMainWindow::closeEvent(Event);
  }
};

std::string ReadAll(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

QString BoxText(QWidget* Box) {
  auto* Message = qobject_cast<QMessageBox*>(Box);
  return Message ? Message->text() : QStringLiteral("(not a message box)");
}

void Press(QWidget* Box, QMessageBox::StandardButton Button) {
  auto* Message = qobject_cast<QMessageBox*>(Box);
  QAbstractButton* Pressed = Message ? Message->button(Button) : nullptr;
  if (Pressed)
    Pressed->click();
  else
    ADD_FAILURE() << "no such button on: " << BoxText(Box).toStdString();
}

class TAdoptedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() /
             ("quillmere-adopt-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    delete Window.data();
    App.reset();
    QApplication::processEvents();
    std::filesystem::remove_all(Folder);
  }

  std::string MakeFile(const std::string& Name, const std::string& Content) {
    std::ofstream(Folder / Name, std::ios::binary) << Content;
    return (Folder / Name).string();
  }
  void WriteRecentList(const std::vector<std::string>& Names) {
    std::ofstream Ini(Folder / "Options.ini");
    Ini << "[RecentFiles]\n";
    for (size_t i = 0; i < Names.size(); ++i) Ini << "File" << i << "=" << Names[i] << "\n";
  }

  // The adoption as a program writes it, with the command line Args.
  void Adopt(std::vector<std::string> Args = {}) {
    Args.insert(Args.begin(), "adopt_tests");
    std::vector<char*> Argv;
    for (std::string& Arg : Args) Argv.push_back(Arg.data());
    App = std::make_unique<TQtAdoptedApplication>(static_cast<int>(Argv.size()), Argv.data());
    App->SetTitle("Adopted");
    Window = new TWindow;
    Form = new TQtAdoptedForm(Window);
    Orvane = new TOrvane(Form);
    Orvane->IniPath = Folder.string() + "/";
    Orvane->SetFileMenu(new TQtAdoptedMenu(Form, Window->Menu));
    Orvane->SetOpenDialog(new TOpenDialog(Form));
    Orvane->SetSaveDialog(new TSaveDialog(Form));
    Orvane->DefaultFileName = "Untitled.txt";
    Orvane->OnOpen = WithQString([this](const QString& Name) {
      Opened << Name;
      return true;
    });
    Orvane->OnSave = [](const std::string&) { return true; };
    Orvane->OnNew = [](const std::string&) { return true; };
    Orvane->OnNewFormCaption =
        WithQString([this](const QString& Name) { Window->setWindowTitle(QFileInfo(Name).fileName()); });
    QObject::connect(Window->Edit, &QPlainTextEdit::textChanged, [this] { Orvane->FileChanged = true; });
  }

  void ShowWindow() {
    Window->show();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
  }

  QStringList MenuTexts() const {
    QStringList Texts;
    for (QAction* Action : Window->Menu->actions())
      if (Action->isVisible()) Texts << (Action->isSeparator() ? QStringLiteral("-") : Action->text());
    return Texts;
  }

  static inline int Counter = 0;
  std::filesystem::path Folder;
  std::unique_ptr<TQtAdoptedApplication> App;
  QPointer<TWindow> Window;
  TQtAdoptedForm* Form = nullptr;
  TOrvane* Orvane = nullptr;
  QStringList Opened;
};

// The window's own show runs the component's: the command line's file
// opens, through a callback in QString, and the recent entries follow the
// QMenu's own last action.
TEST_F(TAdoptedWindowTest, TheFirstShowOpensTheCommandLineFileAndTheRecentEntriesFollowTheMenu) {
  const auto Named = MakeFile("brève note.txt", "named");
  const auto Other = MakeFile("other.txt", "other");
  WriteRecentList({Other});
  Adopt({Named});
  ShowWindow();
  EXPECT_EQ(Opened, QStringList{QString::fromUtf8(Named.c_str())});
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("brève note.txt"));
  const QStringList Expected{QStringLiteral("&New"),
                             QStringLiteral("&Open..."),
                             QStringLiteral("-"),
                             QStringLiteral("E&xit"),
                             QStringLiteral("-"),
                             QStringLiteral("&1 ") + QString::fromUtf8(Named.c_str()) + QStringLiteral("\tAlt+1"),
                             QStringLiteral("&2 ") + QString::fromUtf8(Other.c_str()) + QStringLiteral("\tAlt+2")};
  EXPECT_EQ(MenuTexts(), Expected);

  // A restore from the taskbar is a show too; only the first one counts.
  Window->hide();
  Window->show();
  EXPECT_EQ(Opened.size(), 1);

  Window->Menu->actions().last()->trigger();
  EXPECT_EQ(Opened.last().toStdString(), Other);
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("other.txt"));
  EXPECT_EQ(MenuTexts().at(5).toStdString(), "&1 " + Other + "\tAlt+1");
}

// Keys go to the text widget, yet an entry's Alt shortcut is the entry's.
TEST_F(TAdoptedWindowTest, ARecentEntrysAltShortcutWorksFromTheTextWidget) {
  const auto A = MakeFile("a.txt", "alpha");
  const auto B = MakeFile("b.txt", "beta");
  WriteRecentList({A, B});
  Adopt();
  ShowWindow();
  Window->Edit->setFocus();
  QTest::keyClick(Window->Edit, Qt::Key_2, Qt::AltModifier);
  EXPECT_EQ(Opened, QStringList{QString::fromStdString(B)});
  QTest::keyClick(Window->Edit, Qt::Key_2);
  EXPECT_EQ(Window->Edit->toPlainText(), QStringLiteral("2"));
}

// The window's own menu bar keeps its keys: with an Edit menu, Alt+E and
// Alt+F open those menus, and the entries that would have taken them keep
// their key only inside the open File menu.
TEST_F(TAdoptedWindowTest, AltWithAMenuTitlesKeyOpensThatMenuNotAnEntry) {
  std::vector<std::string> Names;
  for (int i = 0; i < 16; ++i) Names.push_back(MakeFile("f" + std::to_string(i) + ".txt", "x"));
  WriteRecentList(Names);
  Adopt();
  QMenu* EditMenu = Window->menuBar()->addMenu(QStringLiteral("&Edit"));
  EditMenu->addAction(QStringLiteral("&Undo"));
  Orvane->SetMaxList(35);
  ShowWindow();
  const QStringList Texts = MenuTexts();
  ASSERT_EQ(Texts.size(), 5 + 16);
  EXPECT_EQ(Texts.at(5 + 13).toStdString(), "&E " + Names[13]);
  EXPECT_EQ(Texts.at(5 + 14).toStdString(), "&F " + Names[14]);
  EXPECT_EQ(Texts.at(5 + 15).toStdString(), "&G " + Names[15] + "\tAlt+G");
  const struct {
    Qt::Key Key;
    QMenu* Menu;
  } Titles[] = {{Qt::Key_E, EditMenu}, {Qt::Key_F, Window->Menu}};
  for (const auto& Title : Titles) {
    Window->Edit->setFocus();
    QTest::keyClick(Window->Edit, Title.Key, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == Title.Menu; }))
        << "Alt+" << static_cast<char>(Title.Key) << " did not open its menu";
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  }
  EXPECT_TRUE(Opened.isEmpty());
  QTest::keyClick(Window->Edit, Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(Opened, QStringList{QString::fromStdString(Names[15])});
}

// Closing the window asks first; a refusal keeps it open and never reaches
// the window's own closeEvent. When that closeEvent keeps the window after
// an allowed close, the next close asks again.
TEST_F(TAdoptedWindowTest, EveryCloseAsksFirstAndARefusalKeepsTheWindow) {
  Adopt();
  ShowWindow();
  QTest::keyClicks(Window->Edit, "words");
  ASSERT_TRUE(Orvane->FileChanged) << "the edit's change did not reach the component";
  QString Question;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Box) {
      Question = BoxText(Box);
      Press(Box, QMessageBox::Cancel);
    });
    EXPECT_FALSE(Window->close());
  }
  EXPECT_EQ(Question.toStdString(), "File Untitled.txt has changed. Save Changes?");
  EXPECT_TRUE(Window->isVisible());
  EXPECT_EQ(Window->OwnCloseEvents, 0);
  for (const bool OwnRefuses : {true, false}) {
    Window->OwnCloseRefuses = OwnRefuses;
    TModalAnswerer Answers;
    Answers.Expect([](QWidget* Box) { Press(Box, QMessageBox::No); });
    EXPECT_EQ(Window->close(), !OwnRefuses);
  }
  EXPECT_FALSE(Window->isVisible());
  EXPECT_EQ(Window->OwnCloseEvents, 2);
  // The form's caption is the window's title, and shows no closed window.
  Form->SetCaption("Renamed");
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Renamed"));
  EXPECT_FALSE(Window->isVisible());
  // Shown again, the window is the same document: nothing starts again.
  {
    TModalAnswerer NoQuestion;
    Window->show();
  }
  EXPECT_TRUE(Orvane->FileChanged);
}

// At the end of the system's session every shown adopted window asks, and
// one that is never shown has nothing to lose.
TEST_F(TAdoptedWindowTest, TheSessionsEndAsksEveryShownWindowAndCancelKeepsIt) {
  Adopt();
  ShowWindow();
  Orvane->FileChanged = true;
  TWindow Hidden;
  auto* HiddenOrvane = new TOrvane(new TQtAdoptedForm(&Hidden));
  HiddenOrvane->FileChanged = true;
  for (const auto& [Button, Allowed] : {std::pair{QMessageBox::Cancel, false}, std::pair{QMessageBox::No, true}}) {
    TModalAnswerer Answers;
    Answers.Expect([Button = Button](QWidget* Box) { Press(Box, Button); });
    EXPECT_EQ(App->SessionEndAllowed(), Allowed);
  }
  EXPECT_TRUE(Window->isVisible());
}

// What a callback or a command throws is shown in the application's error
// box under its title, and the program goes on where it was.
TEST_F(TAdoptedWindowTest, AnErrorInACallbackOrACommandIsShownAndStaysOutOfQt) {
  const auto A = MakeFile("a.txt", "alpha");
  WriteRecentList({A});
  Adopt();
  ShowWindow();
  Window->Menu->actions().last()->trigger();
  ASSERT_EQ(Orvane->CurrentFileName(), A);
  auto* Throwing = new QAction(QStringLiteral("Throw"), Window);
  ConnectCommand(Throwing, [] { throw std::runtime_error("the command failed"); });
  Orvane->OnOpen = [](const std::string&) -> bool { throw Exception("the disk is gone"); };
  Orvane->OnSave = [](const std::string&) -> bool { throw Exception("the save failed"); };

  struct TCase {
    const char* Name;
    std::function<void()> Act;
    std::string Message;
  };
  const TCase Cases[] = {
      {"RecentEntryOpen", [&] { Window->Menu->actions().last()->trigger(); }, "the disk is gone"},
      {"OwnCommand", [&] { Throwing->trigger(); }, "the command failed"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    QString Title, Text;
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Box) {
      Title = Box->windowTitle();
      Text = BoxText(Box);
      Press(Box, QMessageBox::Ok);
    });
    C.Act();
    EXPECT_EQ(Title, QStringLiteral("Adopted"));
    EXPECT_EQ(Text.toStdString(), C.Message);
  }
  EXPECT_EQ(Orvane->CurrentFileName(), A);

  // A save that throws while closing: the window stays, nothing is lost.
  Orvane->FileChanged = true;
  QString Error;
  {
    TModalAnswerer Answers;
    Answers.Expect([](QWidget* Box) { Press(Box, QMessageBox::Yes); });
    Answers.Expect([&](QWidget* Box) {
      Error = BoxText(Box);
      Press(Box, QMessageBox::Ok);
    });
    EXPECT_FALSE(Window->close());
  }
  EXPECT_EQ(Error, QStringLiteral("the save failed"));
  EXPECT_TRUE(Window->isVisible());
  EXPECT_TRUE(Orvane->FileChanged);
  EXPECT_EQ(ReadAll(A), "alpha");
}

// The form and its component go with the window, storing the list; when
// the application object goes first, it frees them, and the window's end
// later touches nothing.
TEST_F(TAdoptedWindowTest, TheComponentGoesWithTheWindowOrTheApplicationWhicheverGoesFirst) {
  for (const bool WindowFirst : {true, false}) {
    SCOPED_TRACE(WindowFirst ? "WindowFirst" : "ApplicationFirst");
    const auto Named = MakeFile("named.txt", "named");
    std::filesystem::remove(Folder / "Options.ini");
    Adopt({Named});
    ShowWindow();
    if (WindowFirst) {
      delete Window.data();
      EXPECT_EQ(ReadAll(Folder / "Options.ini"), "[RecentFiles]\nFile0=" + Named + "\n");
      App.reset();
    } else {
      App.reset();
      EXPECT_EQ(ReadAll(Folder / "Options.ini"), "[RecentFiles]\nFile0=" + Named + "\n");
      Window->close();
      delete Window.data();
    }
    QApplication::processEvents();
  }
}

TEST_F(TAdoptedWindowTest, ASecondApplicationObjectIsRefusedAndTheFirstStays) {
  Adopt();
  char Name[] = "second";
  char* Argv[] = {Name};
  EXPECT_THROW(TQtAdoptedApplication(1, Argv), EInvalidOperation);
  EXPECT_EQ(Application, App.get());
}

// A program follows the component through Qt signals: the title's [*] and
// the Save action follow modifiedChanged, whichever side changed it, and
// the "Open Recent" submenu greys itself when recentFilesChanged says the
// list is empty. The entries stand before the submenu's own "Clear Recent".
TEST_F(TAdoptedWindowTest, SignalsAndAnOpenRecentSubmenuBeforeTheProgramsOwnAction) {
  const auto A = MakeFile("a.txt", "alpha");
  Adopt();
  QMenu* Recent = Window->Menu->addMenu(QStringLiteral("Open &Recent"));
  QAction* Clear = Recent->addAction(QStringLiteral("&Clear Recent"));
  Orvane->SetFileMenu(new TQtAdoptedMenu(Form, Recent, Clear));
  TQtDocumentSignals* Signals = DocumentSignals(Orvane);
  QAction* Save = Window->Menu->addAction(QStringLiteral("&Save"));
  Window->setWindowTitle(QStringLiteral("[*]Adopted"));
  QObject::connect(Signals, &TQtDocumentSignals::modifiedChanged, Window, &QWidget::setWindowModified);
  QObject::connect(Signals, &TQtDocumentSignals::modifiedChanged, Save, &QAction::setEnabled);
  QObject::connect(Signals, &TQtDocumentSignals::recentFilesChanged, Recent,
                   [Recent](const QStringList& Files) { Recent->setEnabled(!Files.isEmpty()); });
  QObject::connect(Clear, &QAction::triggered, [this] { Orvane->ClearRecentFiles(); });
  QSignalSpy Names(Signals, &TQtDocumentSignals::fileNameChanged);
  QSignalSpy Lists(Signals, &TQtDocumentSignals::recentFilesChanged);
  ShowWindow();
  EXPECT_EQ(Names.size(), 1);  // Untitled.txt

  Orvane->OpenFileName(A);
  ASSERT_EQ(Names.size(), 2);
  EXPECT_EQ(Names.last().at(0).toString().toStdString(), A);
  EXPECT_EQ(Signals->fileName().toStdString(), A);
  ASSERT_EQ(Lists.size(), 1);
  EXPECT_EQ(Signals->recentFiles(), QStringList{QString::fromStdString(A)});
  EXPECT_TRUE(Recent->isEnabled());

  Signals->setModified(true);  // the program's own change, as from its editor
  EXPECT_TRUE(Orvane->FileChanged);
  EXPECT_TRUE(Window->isWindowModified());
  EXPECT_TRUE(Save->isEnabled());
  Orvane->SaveFile();  // the component's
  EXPECT_FALSE(Orvane->FileChanged);
  EXPECT_FALSE(Save->isEnabled());
  EXPECT_FALSE(Window->isWindowModified());

  QStringList Texts;
  for (QAction* Action : Recent->actions())
    if (Action->isVisible()) Texts << (Action->isSeparator() ? QStringLiteral("-") : Action->text());
  EXPECT_EQ(Texts, (QStringList{QStringLiteral("-"), QStringLiteral("&1 ") + QString::fromStdString(A) + "\tAlt+1",
                                QStringLiteral("&Clear Recent")}));

  Clear->trigger();
  EXPECT_EQ(Lists.size(), 2);
  EXPECT_FALSE(Recent->isEnabled());
  EXPECT_EQ(Recent->actions(), (QList<QAction*>{Recent->actions().first(), Clear}));

  // The file deleted on disk: the component raises FileChanged at the next
  // activation, and the window shows it.
  std::filesystem::remove(A);
  Form->Activated();
  EXPECT_TRUE(Window->isWindowModified());
  EXPECT_TRUE(Save->isEnabled());
}

// Open and Save As through the program's own QFileDialog, written in a line
// each; the component's order stays: the question first, then the dialog.
TEST_F(TAdoptedWindowTest, TheProgramsOwnFileDialogsChooseTheNames) {
  const auto A = MakeFile("a.txt", "alpha");
  Adopt();
  QStringList Proposed;
  QString Answer;
  Orvane->OpenDialog()->OnExecute = WithQFileDialog([&](const QString& Name) {
    Proposed << Name;
    return Answer;
  });
  std::vector<std::string> Saved;
  Orvane->OnSave = [&](const std::string& Name) {
    Saved.push_back(Name);
    return true;
  };
  Orvane->SaveDialog()->OnExecute = Orvane->OpenDialog()->OnExecute;
  ShowWindow();

  Answer = QString::fromStdString(A);
  Orvane->OpenFile();
  EXPECT_EQ(Opened, QStringList{Answer});

  Answer = QString::fromStdString((Folder / "b.txt").string());
  Orvane->SaveFileAs();
  EXPECT_EQ(Proposed.last().toStdString(), A);
  EXPECT_EQ(Saved, std::vector<std::string>{(Folder / "b.txt").string()});
  EXPECT_EQ(Orvane->CurrentFileName(), (Folder / "b.txt").string());

  Answer.clear();  // cancelled
  Orvane->SaveFileAs();
  EXPECT_EQ(Saved.size(), 1u);
  EXPECT_EQ(Orvane->CurrentFileName(), (Folder / "b.txt").string());
}

// The backend's dialog reads Qt's own filter syntax as well as its own.
TEST_F(TAdoptedWindowTest, TheBackendsDialogTakesQtsFilterSyntax) {
  Adopt();
  const struct {
    std::string Filter;
    QStringList Shown;
  } Cases[] = {
      {"Text files (*.txt);;All files (*)", {"Text files (*.txt)", "All files (*)"}},
      {"Text files (*.txt *.text)", {"Text files (*.txt *.text)"}},
      {"Text files|*.txt;*.text|All files (*)|*", {"Text files (*.txt *.text)", "All files (*)"}},
  };
  for (const auto& Case : Cases) {
    auto* Dialog = new TOpenDialog(Form);
    Dialog->Filter = Case.Filter;
    QStringList Filters;
    {
      TModalAnswerer Answers;
      Answers.Expect([&](QWidget* Box) {
        Filters = static_cast<QFileDialog*>(Box)->nameFilters();
        static_cast<QDialog*>(Box)->reject();
      });
      EXPECT_FALSE(Dialog->Execute());
    }
    EXPECT_EQ(Filters, Case.Shown) << Case.Filter;
  }
}

// In the user's language: run with LANG=de_DE.UTF-8 (the test "adopt.german"),
// the component's questions and messages and the dialogs' titles are
// German, Qt's buttons too; a text the program set stays as set.
TEST_F(TAdoptedWindowTest, TheTextsFollowTheSystemsLanguage) {
  if (QLocale::system().language() != QLocale::German) GTEST_SKIP() << "runs with LANG=de_DE.UTF-8";
  const auto A = MakeFile("a.txt", "alpha");
  Adopt();
  EXPECT_EQ(Orvane->FileChangedCaption, "Änderungen speichern");
  EXPECT_EQ(Orvane->RecoverQueryString, "Ungespeicherte Änderungen an %s vom %s wurden gefunden. Wiederherstellen?");
  ShowWindow();
  Orvane->OpenFileName(A);
  Orvane->FileChanged = true;
  QString Question, Title, Missing, OpenTitle, SaveTitle;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Box) {
      Question = BoxText(Box);
      Title = Box->windowTitle();
      Press(Box, QMessageBox::No);
    });
    Answers.Expect([&](QWidget* Dialog) {
      OpenTitle = Dialog->windowTitle();
      auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(Name, nullptr);
      Name->setText(QString::fromStdString((Folder / "weg.txt").string()));
      static_cast<QDialog*>(Dialog)->accept();
    });
    Answers.Expect([&](QWidget* Box) {
      Missing = BoxText(Box);
      Press(Box, QMessageBox::Ok);
    });
    Answers.Expect([&](QWidget* Dialog) {
      SaveTitle = Dialog->windowTitle();
      static_cast<QDialog*>(Dialog)->reject();
    });
    Orvane->OpenFile();
    Orvane->SaveFileAs();
  }
  EXPECT_EQ(Question.toStdString(), "Die Datei " + A + " wurde geändert. Änderungen speichern?");
  EXPECT_EQ(Title, QStringLiteral("Änderungen speichern"));
  EXPECT_EQ(Missing.toStdString(), "Die Datei " + (Folder / "weg.txt").string() + " wurde nicht gefunden.");
  EXPECT_EQ(OpenTitle, QStringLiteral("Öffnen"));
  EXPECT_EQ(SaveTitle, QStringLiteral("Speichern unter"));

  // The program's own text is shown as it set it.
  Orvane->FileChanged = false;
  Orvane->NotFoundString = "Gone: %s";
  QString Own;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Box) {
      Own = BoxText(Box);
      Press(Box, QMessageBox::Ok);
    });
    Orvane->OpenFileName((Folder / "weg.txt").string());
  }
  EXPECT_EQ(Own.toStdString(), "Gone: " + (Folder / "weg.txt").string());

  // The platform's messages, and the text view's menu, whose catalog context
  // is its class's name with the namespace.
  EXPECT_EQ(Format(Tr("Files", "Cannot open file %s"), "a.txt"), "Datei a.txt kann nicht geöffnet werden");
  EXPECT_EQ(Tr("TIniFile", "Unable to write to %s"), "In %s kann nicht geschrieben werden");
  EXPECT_EQ(QCoreApplication::translate("orvane::TQtTextView", "&Undo"), QStringLiteral("&Rückgängig"));
}

}  // namespace
