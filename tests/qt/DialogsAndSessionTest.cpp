#include <sys/stat.h>

#include <QFileDialog>
#include <QTest>

#include "ModalAnswerer.h"
#include "QtTextView.h"
#include "WindowFixture.h"

using namespace orvane;

namespace {

QString BoxText(QWidget* Box) {
  auto* Message = qobject_cast<QMessageBox*>(Box);
  return Message ? Message->text() : QStringLiteral("(not a message box)");
}

void CancelDialog(QWidget* Dialog) { static_cast<QDialog*>(Dialog)->reject(); }

TEST_F(TWindowTest, SaveDialogAsksBeforeReplacingAFileAndNoLeavesItAlone) {
  const auto Existing = MakeFile("existing.txt", "keep me");
  ShowWindow();
  QTest::keyClicks(WidgetOf<TQtTextView>(Form->Memo1), "new words");
  QString Question;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Dialog) { ChooseFile(Dialog, Existing); });
    Answers.Expect([&](QWidget* Box) {
      Question = BoxText(Box);
      PressButton(Box, QMessageBox::No);
    });
    Answers.Expect(CancelDialog);                  // back in the Save dialog
    FileMenuWidget()->actions().at(3)->trigger();  // Save As...
  }
  EXPECT_TRUE(Question.contains(QStringLiteral("already exists"))) << Question.toStdString();
  EXPECT_EQ(ReadAll(Existing), "keep me");
  EXPECT_TRUE(Form->Orvane->FileChanged);
  EXPECT_EQ(Window()->windowTitle(), "TOrvane - New File");
}

TEST_F(TWindowTest, TypedNameOfAMissingFileInTheOpenDialogGivesTheNotFoundMessage) {
  ShowWindow();
  const auto Missing = (Folder / "missing.txt").string();
  QString Message;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Dialog) { ChooseFile(Dialog, Missing); });
    Answers.Expect([&](QWidget* Box) {
      Message = BoxText(Box);
      PressButton(Box, QMessageBox::Ok);
    });
    FileMenuWidget()->actions().at(1)->trigger();  // Open...
  }
  EXPECT_EQ(Message.toStdString(), "File " + Missing + " not found.");
  EXPECT_EQ(Window()->windowTitle(), "TOrvane - New File");
}

// Qt's dialog reads '"' in a typed name as quoting a list of names.
TEST_F(TWindowTest, ATypedNameWithAQuoteIsTakenWhole) {
  const auto Quoted = MakeFile("say \"hi\".txt", "quoted");
  MakeFile("hi", "the wrong file");
  ShowWindow();
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Dialog) { ChooseFile(Dialog, Quoted); });
    FileMenuWidget()->actions().at(1)->trigger();  // Open...
  }
  EXPECT_EQ(Form->Orvane->CurrentFileName(), Quoted);
  EXPECT_EQ(WidgetOf<TQtTextView>(Form->Memo1)->Text(), "quoted");

  const auto Missing = (Folder / "a\"b.txt").string();
  QString Message;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Dialog) { ChooseFile(Dialog, Missing); });
    Answers.Expect([&](QWidget* Box) {
      Message = BoxText(Box);
      PressButton(Box, QMessageBox::Ok);
    });
    FileMenuWidget()->actions().at(1)->trigger();
  }
  EXPECT_EQ(Message.toStdString(), "File " + Missing + " not found.");

  // Saved under a quoted name: the default suffix is added and the file that
  // then exists is asked about, as for any other name.
  QTest::keyClicks(WidgetOf<TQtTextView>(Form->Memo1), "!");
  QString Question;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Dialog) { ChooseFile(Dialog, (Folder / "say \"hi\"").string()); });
    Answers.Expect([&](QWidget* Box) {
      Question = BoxText(Box);
      PressButton(Box, QMessageBox::No);
    });
    Answers.Expect(CancelDialog);
    FileMenuWidget()->actions().at(3)->trigger();  // Save As...
  }
  EXPECT_TRUE(Question.contains(QStringLiteral("say \"hi\".txt already exists"))) << Question.toStdString();
  EXPECT_EQ(ReadAll(Quoted), "quoted");
  EXPECT_EQ(ReadAll(Folder / "hi"), "the wrong file");
}

TEST_F(TWindowTest, UpAndDownInTheEditStepTheListSize) {
  ShowWindow();
  auto* Edit = WidgetOf<QLineEdit>(Form->Edit1);
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_Up);
  QTest::keyClick(Edit, Qt::Key_Up);
  EXPECT_EQ(Edit->text(), "6");
  EXPECT_EQ(Form->UpDown1->Position(), 6);
  EXPECT_EQ(Form->Orvane->MaxList(), 6);
  QTest::keyClick(Edit, Qt::Key_Down);
  EXPECT_EQ(Edit->text(), "5");
  EXPECT_EQ(Form->Orvane->MaxList(), 5);
  Edit->selectAll();
  QTest::keyClicks(Edit, "1");
  QTest::keyClick(Edit, Qt::Key_Down);  // the bottom of the range holds
  EXPECT_EQ(Edit->text(), "1");
  EXPECT_EQ(Form->Orvane->MaxList(), 1);
}

TEST_F(TWindowTest, SessionEndIsRefusedByCancelAndByAQuestionThatFails) {
  ShowWindow();
  EXPECT_TRUE(App->SessionEndAllowed());  // nothing to save
  QTest::keyClicks(WidgetOf<TQtTextView>(Form->Memo1), "unsaved");
  {
    TModalAnswerer Answers;
    Answers.Expect([](QWidget* Box) { PressButton(Box, QMessageBox::Cancel); });
    EXPECT_FALSE(App->SessionEndAllowed());
  }
  // A question that can't be asked must not let the changes go.
  Form->Orvane->FileChangedString = "File %s has %d changes";
  QString Error;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Box) {
      Error = BoxText(Box);
      PressButton(Box, QMessageBox::Ok);
    });
    EXPECT_FALSE(App->SessionEndAllowed());
  }
  EXPECT_TRUE(Error.contains(QStringLiteral("invalid"))) << Error.toStdString();
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_TRUE(Form->Orvane->FileChanged);
  Form->Orvane->FileChangedString = "File %s has changed.";
  {
    TModalAnswerer Answers;
    Answers.Expect([](QWidget* Box) { PressButton(Box, QMessageBox::No); });
    EXPECT_TRUE(App->SessionEndAllowed());
  }
  EXPECT_TRUE(Window()->isVisible());  // the session ends the program, not the question
}

// Enter answers with the default button: the first one, unless the flags
// name another (a question whose Yes throws work away defaults to No).
TEST_F(TWindowTest, EnterInAMessageBoxPressesTheButtonItsFlagsName) {
  const struct {
    int Flags;
    int Answer;
  } Cases[] = {
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_OK, IDOK},
  };
  ShowWindow();
  for (const auto& Case : Cases) {
    int Answer = 0;
    {
      TModalAnswerer Answers;
      Answers.Expect([](QWidget* Box) { QTest::keyClick(Box, Qt::Key_Return); });
      Answer = App->MessageBox("Question?", std::nullopt, Case.Flags | MB_ICONWARNING);
    }
    EXPECT_EQ(Answer, Case.Answer) << "flags " << Case.Flags;
  }
}

// The Open dialog lists every file, not only *.txt, and a typed name that
// exists opens as typed; the default extension goes only to a name that
// isn't there. Something that is not a regular file is said to be so.
TEST_F(TWindowTest, TheOpenDialogOpensTheNameAsTypedAndListsAllFiles) {
  const auto Makefile = MakeFile("Makefile", "all:\n");
  const auto Notes = MakeFile("notes.txt", "notes");
  ASSERT_EQ(::mkfifo((Folder / "pipe").c_str(), 0600), 0);
  ShowWindow();
  const struct {
    std::string Typed, Opened, Text;
  } Cases[] = {
      {Makefile, Makefile, "all:\n"},
      {(Folder / "notes").string(), Notes, "notes"},
  };
  for (const auto& Case : Cases) {
    QStringList Filters;
    {
      TModalAnswerer Answers;
      Answers.Expect([&](QWidget* Dialog) {
        Filters = static_cast<QFileDialog*>(Dialog)->nameFilters();
        ChooseFile(Dialog, Case.Typed);
      });
      FileMenuWidget()->actions().at(1)->trigger();  // Open...
    }
    EXPECT_EQ(Filters, (QStringList{"txt files (*.txt)", "All files (*)"}));
    EXPECT_EQ(Form->Orvane->CurrentFileName(), Case.Opened);
    EXPECT_EQ(WidgetOf<TQtTextView>(Form->Memo1)->Text(), Case.Text);
  }
  QString Message;
  {
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Dialog) { ChooseFile(Dialog, (Folder / "pipe").string()); });
    Answers.Expect([&](QWidget* Box) {
      Message = BoxText(Box);
      PressButton(Box, QMessageBox::Ok);
    });
    FileMenuWidget()->actions().at(1)->trigger();
  }
  EXPECT_EQ(Message.toStdString(), (Folder / "pipe").string() + " is not a regular file and can't be opened.");
  EXPECT_EQ(Form->Orvane->CurrentFileName(), Notes);
}

}  // namespace
