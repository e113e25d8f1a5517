// A plain Qt editor, a QMainWindow with a QPlainTextEdit and a File menu,
// written as any Qt program is. TOrvane runs the document side of its File
// menu: the file name and unsaved changes, the Open and Save As dialogs, the
// question before unsaved work is lost, and the recently used files at the
// end of the File menu, kept in Options.ini between runs.
//
// Usage: qt-editor [file]
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextDocument>

#include <orvane/Orvane.h>
#include <orvane/QtAdapter.h>

using namespace orvane;

class EditorWindow : public QMainWindow {
 public:
  EditorWindow() {
    Edit = new QPlainTextEdit(this);
    setCentralWidget(Edit);
    QMenu* FileMenu = menuBar()->addMenu(tr("&File"));
    QAction* NewAction = FileMenu->addAction(tr("&New"));
    NewAction->setShortcut(QKeySequence::New);
    QAction* OpenAction = FileMenu->addAction(tr("&Open..."));
    OpenAction->setShortcut(QKeySequence::Open);
    QAction* SaveAction = FileMenu->addAction(tr("&Save"));
    SaveAction->setShortcut(QKeySequence::Save);
    QAction* SaveAsAction = FileMenu->addAction(tr("Save &As..."));
    SaveAsAction->setShortcut(QKeySequence::SaveAs);
    FileMenu->addSeparator();
    QAction* ExitAction = FileMenu->addAction(tr("E&xit"));
    ExitAction->setShortcut(QKeySequence::Quit);
    connect(ExitAction, &QAction::triggered, this, &QWidget::close);
    resize(640, 480);

    // The component in this window. The form goes with the window, the
    // component with the form; the component stores the recent list then.
    auto* Form = new TQtAdoptedForm(this);
    auto* Orvane = new TOrvane(Form);
    Orvane->SetFileMenu(new TQtAdoptedMenu(Form, FileMenu));  // recent files after Exit
    Orvane->SetOpenDialog(new TOpenDialog(Form));
    Orvane->SetSaveDialog(new TSaveDialog(Form));
    Orvane->DefaultFileName = "Untitled.txt";
    Orvane->OnOpen = WithQString([this](const QString& Name) { return Load(Name); });
    Orvane->OnSave = WithQString([this](const QString& Name) { return Save(Name); });
    Orvane->OnNew = [this](const std::string&) { Edit->clear(); return true; };
    Orvane->OnNewFormCaption = WithQString([this](const QString& Name) { ShowName(Name); });
    connect(Edit, &QPlainTextEdit::textChanged, this, [Orvane] { Orvane->FileChanged = true; });
    ConnectCommand(NewAction, [Orvane] { Orvane->NewFile(); });
    ConnectCommand(OpenAction, [Orvane] { Orvane->OpenFile(); });
    ConnectCommand(SaveAction, [Orvane] { Orvane->SaveFile(); });
    ConnectCommand(SaveAsAction, [Orvane] { Orvane->SaveFileAs(); });
  }

 private:
  // UTF-8 text. A failure is told here and reported as false: the
  // component then leaves the document as it was and says nothing more.
  bool Load(const QString& Name) {
    QFile File(Name);
    if (!File.open(QIODevice::ReadOnly)) return Refuse(tr("Cannot open %1:\n%2").arg(Name, File.errorString()));
    Edit->setPlainText(QString::fromUtf8(File.readAll()));
    return true;
  }

  // Replaces the file in one step: a failed save leaves the old one whole.
  bool Save(const QString& Name) {
    // toPlainText() would turn no-break spaces into plain ones.
    QString Text = Edit->document()->toRawText();
    Text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QSaveFile File(Name);
    if (File.open(QIODevice::WriteOnly) && File.write(Text.toUtf8()) >= 0 && File.commit()) return true;
    return Refuse(tr("Cannot save %1:\n%2").arg(Name, File.errorString()));
  }

  bool Refuse(const QString& Why) {
    QMessageBox::warning(this, tr("Qt Editor"), Why);
    return false;
  }

  void ShowName(const QString& Name) { setWindowTitle(QFileInfo(Name).fileName() + tr(" - Qt Editor")); }

  QPlainTextEdit* Edit;
};

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  // After the QApplication, which takes its own options out of argv: the
  // rest is the program's command line, whose first argument opens.
  TQtAdoptedApplication Adopted(argc, argv);
  Adopted.SetTitle("Qt Editor");
  EditorWindow Window;
  Window.show();
  return App.exec();
}
