#include "QtBackend.h"

#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

#include "Dialogs.h"
#include "Forms.h"
#include "QtPeers.h"
#include "SysUtils.h"

namespace {

int DispatchDepth = 0;

// The last guard: an error that escaped a handler anyway is reported after
// the event that raised it has been unwound, never inside Qt's own code.
class TQtApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* Receiver, QEvent* Event) override {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
      Report(E.what());
    } catch (...) {
      Report("An unknown error occurred");
    }
    return false;
  }

 private:
  static void Report(const std::string& Message) {
    QTimer::singleShot(0, [Message] { Dispatch([&] { throw Exception(Message); }); });
  }
};

QWidget* DialogParent() {
  if (QWidget* Modal = QApplication::activeModalWidget()) return Modal;
  if (QWidget* Active = QApplication::activeWindow()) return Active;
  if (Application && Application->MainForm()) return dynamic_cast<QWidget*>(Application->MainForm()->Peer());
  return nullptr;
}

QMessageBox::Icon IconFor(int Flags) {
  switch (Flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// "Text files (*.txt)|*.txt|All|*" to Qt's "Text files (*.txt)" entries,
// each with the patterns of the pair it came from.
QStringList NameFilters(const std::string& Filter) {
  const QStringList Parts = ToQString(Filter).split(QLatin1Char('|'));
  QStringList Result;
  for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
    QString Patterns = Parts[i + 1];
    Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString Description = Parts[i];
    // Qt reads the patterns from an entry's last parentheses: a description
    // that shows its patterns already stands as it is.
    if (Description.endsWith(QLatin1Char('(') + Patterns + QLatin1Char(')'))) {
      Result << Description;
      continue;
    }
    Description.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    Result << Description + QStringLiteral(" (") + Patterns + QLatin1Char(')');
  }
  return Result;
}

class TQtBackend : public TBackend {
 public:
  TQtBackend(int& Argc, char** Argv) : FApp(Argc, Argv) {
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&FApp, &QGuiApplication::commitDataRequest, &FApp, &TQtBackend::CommitData);
  }

  int MessageBox(const std::string& Text, const std::optional<std::string>& Title, int Flags) override {
    QMessageBox Box(IconFor(Flags), ToQString(Title.value_or(std::string())), ToQString(Text), QMessageBox::NoButton,
                    DialogParent());
    switch (Flags & MB_BUTTONMASK) {
      case MB_YESNOCANCEL:
        Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        Box.setDefaultButton(QMessageBox::Yes);
        Box.setEscapeButton(QMessageBox::Cancel);
        break;
      case MB_YESNO:
        Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        Box.setDefaultButton(QMessageBox::Yes);
        break;
      case MB_OKCANCEL:
        Box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        Box.setEscapeButton(QMessageBox::Cancel);
        break;
      default: Box.setStandardButtons(QMessageBox::Ok); break;
    }
    Box.setTextFormat(Qt::PlainText);
    switch (Box.exec()) {
      case QMessageBox::Yes: return IDYES;
      case QMessageBox::No: return IDNO;
      case QMessageBox::Ok: return IDOK;
      default: return IDCANCEL;
    }
  }

  bool ExecuteFileDialog(TFileDialog& Dialog) override {
    const bool Open = Dialog.Kind() == TFileDialogKind::Open;
    QFileDialog Box(DialogParent());
    Box.setOption(QFileDialog::DontUseNativeDialog);
    Box.setAcceptMode(Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // A typed name of a missing file comes back to the caller, who decides.
    Box.setFileMode(QFileDialog::AnyFile);
    Box.setWindowTitle(ToQString(Dialog.Title.empty() ? (Open ? "Open" : "Save As") : Dialog.Title));
    if (!Dialog.Filter.empty()) Box.setNameFilters(NameFilters(Dialog.Filter));
    Box.setDefaultSuffix(ToQString(Dialog.DefaultExt));
    if (!Dialog.FileName.empty()) {
      const std::string Folder = ExtractFilePath(Dialog.FileName);
      if (!Folder.empty()) Box.setDirectory(ToQString(Folder));
      Box.selectFile(ToQString(ExtractFileName(Dialog.FileName)));
    }
    if (Box.exec() != QDialog::Accepted || Box.selectedFiles().isEmpty()) return false;
    Dialog.FileName = FromQString(Box.selectedFiles().constFirst());
    return true;
  }

  void ShowForm(TForm& Form) override {
    if (!Form.Peer()) {
      if (Application && Application->Icon && QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(QIcon(QPixmap(Application->Icon)));
      Form.SetPeer(std::make_unique<TQtFormWindow>(Form));
    }
    Form.Peer()->Changed();
  }

  void Run() override {
    FRunning = true;
    QApplication::exec();
    FRunning = false;
  }
  // Outside Run there is no loop to end; exit() would leave a mark that
  // makes every later modal dialog return at once.
  void Terminate() override {
    if (FRunning) QCoreApplication::exit(0);
  }

 private:
  // The session is ending: the main form may refuse, as at a close request.
  static void CommitData(QSessionManager& Manager) {
    if (!Application || !Application->MainForm() || !Manager.allowsInteraction()) return;
    bool CanClose = true;
    DispatchFromQt([&] { CanClose = Application->MainForm()->CloseQuery(); });
    if (!CanClose) Manager.cancel();
    Manager.release();
  }

  TQtApplication FApp;
  bool FRunning = false;
};

}  // namespace

void DispatchFromQt(const std::function<void()>& Handler) {
  ++DispatchDepth;
  Dispatch(Handler);
  --DispatchDepth;
}

void DeleteQtObject(QObject* Object) {
  if (!Object) return;
  if (DispatchDepth > 0)
    Object->deleteLater();
  else
    delete Object;
}

double ScaleFor(const QWidget* Widget) {
  const int Dpi = Widget ? Widget->logicalDpiY() : 96;
  return Dpi / 120.0;
}

std::unique_ptr<TBackend> CreateQtBackend(int& Argc, char** Argv) { return std::make_unique<TQtBackend>(Argc, Argv); }
