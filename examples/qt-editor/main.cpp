// A plain Qt editor, a QMainWindow with a QPlainTextEdit and a File menu,
// written as any Qt program is. TOrvane runs the document side of its File
// menu: the file name and unsaved changes, the Open and Save As dialogs, the
// question before unsaved work is lost, and the recently used files at the
// end of the File menu, kept in Options.ini between runs. Its edits go to a
// recovery journal, so that typing survives a crash: the next start with the
// same file offers it back.
//
// Usage: qt-editor [file]
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

#include <orvane/DocumentJournal.h>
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
    Component = Orvane;
    Orvane->SetFileMenu(new TQtAdoptedMenu(Form, FileMenu));  // recent files after Exit
    Orvane->SetOpenDialog(new TOpenDialog(Form));
    Orvane->SetSaveDialog(new TSaveDialog(Form));
    Orvane->DefaultFileName = "Untitled.txt";
    Orvane->OnOpen = WithQString([this](const QString& Name) { return Load(Name); });
    Orvane->OnSave = WithQString([this](const QString& Name) { return Save(Name); });
    Orvane->OnNew = [this](const std::string&) {
      Loading = true;
      Edit->clear();
      Loading = false;
      return true;
    };
    Orvane->OnNewFormCaption = WithQString([this](const QString& Name) { ShowName(Name); });
    connect(Edit, &QPlainTextEdit::textChanged, this, [Orvane] { Orvane->FileChanged = true; });
    KeepRecovery(Orvane);
    ConnectCommand(NewAction, [Orvane] { Orvane->NewFile(); });
    ConnectCommand(OpenAction, [Orvane] { Orvane->OpenFile(); });
    ConnectCommand(SaveAction, [Orvane] { Orvane->SaveFile(); });
    ConnectCommand(SaveAsAction, [Orvane] { Orvane->SaveFileAs(); });
  }

  // The journal goes before the window's other parts: the component is
  // told first.
  ~EditorWindow() override { Component->SetRecovery(nullptr); }

 private:
  // Each edit of the text goes to the journal, in the document's own
  // positions (UTF-16 units), and is replayed in them. A load is no edit:
  // the component starts a new journal after it.
  void KeepRecovery(TOrvane* Orvane) {
    Journal.Size = [this] { return static_cast<uint64_t>(Edit->document()->characterCount() - 1); };
    Journal.Clear = [this] { Edit->clear(); };
    Journal.OnReplay = [this](const TJournalEdit& Change) { return Replay(Change); };
    Journal.JournalPending = [this] {
      if (!FlushTimer.isActive()) FlushTimer.start();
    };
    // A second after the first edit not yet on the disk, and when the
    // window is left.
    FlushTimer.setSingleShot(true);
    FlushTimer.setInterval(1000);
    connect(&FlushTimer, &QTimer::timeout, this, [this] { FlushJournal(); });
    connect(Edit->document(), &QTextDocument::contentsChange, this,
            [this](int Pos, int Removed, int Added) { Journaled(Pos, Removed, Added); });
    Orvane->KeepRecovery = true;
    Orvane->SetRecovery(&Journal);
  }

  // QTextDocument may count the document's last paragraph end in both
  // numbers; the size it ends at says what really changed.
  void Journaled(int Pos, int Removed, int Added) {
    const int Size = Edit->document()->characterCount() - 1;
    Added = std::clamp(Added, 0, Size - Pos);
    Removed = std::max(0, Added - (Size - TextSize));
    TextSize = Size;
    if (Loading) return;
    QTextCursor Cursor(Edit->document());
    Cursor.setPosition(Pos);
    Cursor.setPosition(Pos + Added, QTextCursor::KeepAnchor);
    const QString Text = Cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const int Line = Edit->document()->findBlock(Pos).blockNumber();
    Journal.Edited(static_cast<uint64_t>(Pos), static_cast<uint64_t>(Removed), static_cast<uint64_t>(Line),
                   Text.toStdString());
  }

  bool Replay(const TJournalEdit& Change) {
    const uint64_t Size = Journal.Size();
    if (Change.Pos > Size || Change.Removed > Size - Change.Pos) return false;
    QTextCursor Cursor(Edit->document());
    Cursor.setPosition(static_cast<int>(Change.Pos));
    Cursor.setPosition(static_cast<int>(Change.Pos + Change.Removed), QTextCursor::KeepAnchor);
    Cursor.insertText(QString::fromStdString(Change.Inserted.Text));
    return true;
  }

  void FlushJournal() {
    DispatchFromQt([this] { Journal.Flush(); });
    if (Journal.FlushDue()) FlushTimer.start();
  }

  void changeEvent(QEvent* Event) override {
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow()) FlushJournal();
    QMainWindow::changeEvent(Event);
  }

  // UTF-8 text. A failure is told here and reported as false: the
  // component then leaves the document as it was and says nothing more.
  bool Load(const QString& Name) {
    QFile File(Name);
    if (!File.open(QIODevice::ReadOnly)) return Refuse(tr("Cannot open %1:\n%2").arg(Name, File.errorString()));
    Loading = true;
    Edit->setPlainText(QString::fromUtf8(File.readAll()));
    Loading = false;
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
  TOrvane* Component;
  TOwnTextJournal Journal;
  QTimer FlushTimer;
  int TextSize = 0;
  bool Loading = false;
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
