// A full Qt editor, as a Qt program of some size is written: a QMainWindow
// with a QTextEdit, a File menu with an "Open Recent" submenu (and "Clear
// Recent" in it), a toolbar whose Save follows the document's modified
// state, the title's [*], settings in its own QSettings INI file, its own
// QFileDialog for Open and Save As, and its texts in German and Arabic.
// TOrvane runs the document side: the name and the unsaved changes, the
// question before unsaved work is lost, the disk checks and the recent list.
//
// Usage: qt-full-editor [file]
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>
#include <QTextEdit>
#include <QToolBar>
#include <QTranslator>

#include <orvane/Orvane.h>
#include <orvane/QtAdapter.h>

using namespace orvane;

class EditorWindow : public QMainWindow {
  Q_DECLARE_TR_FUNCTIONS(EditorWindow)

 public:
  EditorWindow() : Settings(QSettings::IniFormat, QSettings::UserScope, "Quillmere Examples", "qt-full-editor") {
    Edit = new QTextEdit(this);
    Edit->setAcceptRichText(false);
    setCentralWidget(Edit);
    QMenu* FileMenu = menuBar()->addMenu(tr("&File"));
    QAction* NewAction = FileMenu->addAction(tr("&New"));
    NewAction->setShortcut(QKeySequence::New);
    QAction* OpenAction = FileMenu->addAction(tr("&Open..."));
    OpenAction->setShortcut(QKeySequence::Open);
    QMenu* RecentMenu = FileMenu->addMenu(tr("Open &Recent"));
    RecentMenu->addSeparator();
    QAction* ClearAction = RecentMenu->addAction(tr("&Clear Recent"));
    QAction* SaveAction = FileMenu->addAction(tr("&Save"));
    SaveAction->setShortcut(QKeySequence::Save);
    QAction* SaveAsAction = FileMenu->addAction(tr("Save &As..."));
    SaveAsAction->setShortcut(QKeySequence::SaveAs);
    FileMenu->addSeparator();
    QAction* ExitAction = FileMenu->addAction(tr("E&xit"));
    ExitAction->setShortcut(QKeySequence::Quit);
    connect(ExitAction, &QAction::triggered, this, &QWidget::close);
    QToolBar* Tools = addToolBar(tr("File"));
    Tools->setObjectName("FileToolBar");
    Tools->addAction(NewAction);
    Tools->addAction(OpenAction);
    Tools->addAction(SaveAction);
    restoreGeometry(Settings.value("window/geometry").toByteArray());
    ShowName(tr("Untitled.txt"));

    auto* Form = new TQtAdoptedForm(this);
    auto* Orvane = new TOrvane(Form);
    // The entries go into the submenu, before its own separator and Clear.
    Orvane->SetFileMenu(new TQtAdoptedMenu(Form, RecentMenu, RecentMenu->actions().first()));
    Orvane->SetOpenDialog(new TOpenDialog(Form));
    Orvane->SetSaveDialog(new TSaveDialog(Form));
    Orvane->DefaultFileName = tr("Untitled.txt").toStdString();
    Orvane->SetMaxList(9);
    // The list in a file of its own beside the program's settings (QSettings
    // rewrites its whole file in its own syntax, so not inside that one).
    Orvane->IniPath = FileNameFromQString(QFileInfo(Settings.fileName()).absolutePath());
    Orvane->IniFileName = "recent.ini";
    Orvane->ShareRecentFiles = true;
    Orvane->OnStoreFailed = [](const std::string& Why) { qWarning("Recent files not stored: %s", Why.c_str()); };
    const QString Filter = tr("Text files (*.txt);;All files (*)");
    Orvane->OpenDialog()->OnExecute = WithQFileDialog([this, Filter](const QString& Proposed) {
      return QFileDialog::getOpenFileName(this, tr("Open"), Proposed, Filter);
    });
    Orvane->SaveDialog()->OnExecute = WithQFileDialog([this, Filter](const QString& Proposed) {
      return QFileDialog::getSaveFileName(this, tr("Save As"), Proposed, Filter);
    });
    Orvane->OnOpen = WithQString([this](const QString& Name) { return Load(Name); });
    Orvane->OnSave = WithQString([this](const QString& Name) { return Save(Name); });
    Orvane->OnNew = [this](const std::string&) {
      Edit->clear();
      return true;
    };

    // The window follows the component, and the component the editor.
    TQtDocumentSignals* Document = DocumentSignals(Orvane);
    connect(Document, &TQtDocumentSignals::fileNameChanged, this, &EditorWindow::ShowName);
    connect(Document, &TQtDocumentSignals::modifiedChanged, Edit->document(), &QTextDocument::setModified);
    connect(Edit->document(), &QTextDocument::modificationChanged, Document, &TQtDocumentSignals::setModified);
    connect(Edit->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    connect(Edit->document(), &QTextDocument::modificationChanged, SaveAction, &QAction::setEnabled);
    connect(Document, &TQtDocumentSignals::recentFilesChanged, RecentMenu,
            [RecentMenu](const QStringList& Files) { RecentMenu->setEnabled(!Files.isEmpty()); });
    SaveAction->setEnabled(false);
    RecentMenu->setEnabled(false);
    ConnectCommand(NewAction, [Orvane] { Orvane->NewFile(); });
    ConnectCommand(OpenAction, [Orvane] { Orvane->OpenFile(); });
    ConnectCommand(SaveAction, [Orvane] { Orvane->SaveFile(); });
    ConnectCommand(SaveAsAction, [Orvane] { Orvane->SaveFileAs(); });
    ConnectCommand(ClearAction, [Orvane] { Orvane->ClearRecentFiles(); });
  }

 protected:
  // After the component allowed the close.
  void closeEvent(QCloseEvent* Event) override {
    Settings.setValue("window/geometry", saveGeometry());
    QMainWindow::closeEvent(Event);
  }

 private:
  bool Load(const QString& Name) {
    QFile File(Name);
    if (!File.open(QIODevice::ReadOnly)) return Refuse(tr("Cannot open %1:\n%2").arg(Name, File.errorString()));
    Edit->setPlainText(QString::fromUtf8(File.readAll()));
    return true;
  }

  bool Save(const QString& Name) {
    QSaveFile File(Name);
    if (File.open(QIODevice::WriteOnly) && File.write(Edit->toPlainText().toUtf8()) >= 0 && File.commit()) return true;
    return Refuse(tr("Cannot save %1:\n%2").arg(Name, File.errorString()));
  }

  bool Refuse(const QString& Why) {
    QMessageBox::warning(this, tr("Full Editor"), Why);
    return false;
  }

  void ShowName(const QString& Name) { setWindowTitle(tr("%1[*] - Full Editor").arg(QFileInfo(Name).fileName())); }

  QSettings Settings;
  QTextEdit* Edit;
};

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  // The program's own texts; the component's and Qt's come with the adapter.
  QTranslator Translator;
  if (Translator.load(QLocale(), "qt-full-editor", "_", ":/i18n")) QApplication::installTranslator(&Translator);
  TQtAdoptedApplication Adopted(argc, argv);
  Adopted.SetTitle(QCoreApplication::translate("EditorWindow", "Full Editor").toStdString());
  EditorWindow Window;
  Window.show();
  return App.exec();
}
