#pragma once

// The platform's objects inside a Qt program that has its own QApplication,
// QMainWindow, File QMenu and text widget: enough of them for a component
// such as TOrvane to run that window's File menu. The only public header of
// the platform that names Qt's classes.

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"

class QAction;
class QMenu;
class QWidget;

namespace orvane {

// The application object of a program that made its QApplication itself.
// It installs the Qt backend in that QApplication (CreateQtBackend()), takes
// the program's command line (ParamStr) and stands as the global
// Application, whose message boxes and default error box the component
// uses. Create one after the QApplication, before any window adopts a form,
// and let it go before the QApplication: it frees the forms that are still
// there, then the backend. Only one application object may exist at a time,
// and no other backend may be installed.
class TQtAdoptedApplication : public TApplication {
 public:
  // Argc and Argv as the QApplication left them (it takes out its own
  // options). The title, shown above message boxes and in the error box,
  // starts as the QApplication's display name.
  TQtAdoptedApplication(int Argc, char** Argv) : TQtAdoptedApplication(CheckNoneYet(), Argc, Argv) {}
  ~TQtAdoptedApplication() override;

  // The system's session is ending (QGuiApplication::commitDataRequest):
  // true when every shown adopted form's close query lets it end. A
  // refusal, or an error inside a query, cancels the logout, since ending
  // would lose what the query guards.
  bool SessionEndAllowed();

 private:
  // Checked before the application object takes the global's place, so
  // that a refused second one leaves the first in it.
  struct TChecked {};
  static TChecked CheckNoneYet();
  TQtAdoptedApplication(TChecked, int Argc, char** Argv);

  QMetaObject::Connection FCommitData;
};

// A form whose window is an existing top-level QWidget (a QMainWindow)
// instead of one the backend makes. The window's first show makes the form
// visible and runs its OnShow, before the window is drawn; the form then
// stays visible for the window's life, and later shows run nothing. Every
// close of the window, by the user, QWidget::close() or the application's
// quit, runs OnCloseQuery first: a refusal keeps the window open without
// reaching its own closeEvent, which runs after an allowed close and may
// still keep the window (the next close asks again). Activation runs
// OnActivate. Alt shortcuts of the form's adopted menus' items (the recent
// entries) work anywhere in the window. SetCaption sets the window's title;
// until it is called the title is the program's.
//
// The form belongs to the window: it is freed when the window is, with
// every part it owns (the component stores its list then), or at the latest
// with the application object. Create it with new; never delete the window
// from inside one of the form's handlers.
class TQtAdoptedForm : public TForm {
 public:
  explicit TQtAdoptedForm(QWidget* Window);
  QWidget* Window() const;
};

// A menu item that stands for an existing QMenu (the File menu, or a
// submenu such as "Open Recent"), to hand to a component as its File menu.
// Items added to it (the recent entries and their separator) appear in
// order before Before, one of the QMenu's own actions, or after its last
// action when Before is null or has left the menu; the QMenu's own actions
// stay the program's and are never touched. Owner is the adopted form whose
// window shows the menu: it frees the item and matches its items' shortcuts.
class TQtAdoptedMenu : public TMenuItem {
 public:
  TQtAdoptedMenu(TQtAdoptedForm* Owner, QMenu* Menu, QAction* Before = nullptr);
};

// Runs Handler each time Action is triggered, as every call from Qt into
// the platform's objects runs: what it throws is shown in the application's
// default error box (EAbort silently) and never unwinds into Qt's event
// loop. The way for a program's own File menu actions to call a component
// (Orvane->SaveFile()).
QMetaObject::Connection ConnectCommand(QAction* Action, std::function<void()> Handler);

// Runs Handler the same way, from any slot of the program's own.
void DispatchFromQt(const std::function<void()>& Handler);

// A file-name callback written with QString, for a setting that takes one
// with std::string (TOrvane's OnOpen, OnSave, OnNew, OnNewFormCaption). The
// name is converted as Qt converts file names (QFile::decodeName); a name
// whose bytes are not valid in the system's encoding is kept whole only by
// a std::string callback.
template <class TCallback>
auto WithQString(TCallback Callback) {
  using TResult = std::invoke_result_t<TCallback&, const QString&>;
  return std::function<TResult(const std::string&)>(
      [Callback = std::move(Callback)](const std::string& FileName) mutable -> TResult {
        return Callback(QFile::decodeName(QByteArray(FileName.data(), static_cast<qsizetype>(FileName.size()))));
      });
}

// The name Qt shows for a file name of the platform's, and back.
inline QString FileNameToQString(const std::string& FileName) {
  return QFile::decodeName(QByteArray(FileName.data(), static_cast<qsizetype>(FileName.size())));
}
inline std::string FileNameFromQString(const QString& FileName) { return QFile::encodeName(FileName).toStdString(); }

// A file dialog of the program's own for a TOpenDialog or TSaveDialog's
// OnExecute, written with QString: Ask gets the name the dialog proposes
// (for Save As the current file's) and answers the name the user chose, or
// an empty string when the user cancelled. For example
//   Orvane->SaveDialog()->OnExecute = WithQFileDialog([this](const QString& Proposed) {
//     return QFileDialog::getSaveFileName(this, tr("Save As"), Proposed, tr("Text files (*.txt)"));
//   });
template <class TAsk>
std::function<bool(TFileDialog&)> WithQFileDialog(TAsk Ask) {
  return [Ask = std::move(Ask)](TFileDialog& Dialog) mutable {
    const QString Chosen = Ask(FileNameToQString(Dialog.FileName));
    if (Chosen.isEmpty()) return false;
    Dialog.FileName = FileNameFromQString(Chosen);
    return true;
  };
}

// A component's document state as Qt signals, made by DocumentSignals():
// a program connects its window's title, its Save action and its "Open
// Recent" submenu to them as to any QObject's. It belongs to the component
// and goes with it (with the window, for a component of an adopted form).
class TQtDocumentSignals : public QObject {
  Q_OBJECT

 public:
  // What the signals read and write of the component.
  struct TAccess {
    std::function<bool()> Modified;
    std::function<void(bool)> SetModified;
    std::function<std::string()> FileName;
    std::function<std::vector<std::string>()> RecentFiles;
  };
  TQtDocumentSignals(TComponent* Document, TAccess Access);
  ~TQtDocumentSignals() override;

  // The component's FileChanged.
  bool isModified() const;
  QString fileName() const;
  QStringList recentFiles() const;

  // Called by the component's notifications (DocumentSignals sets them).
  void ReportModified(bool Modified);
  void ReportFileName(const std::string& FileName);
  void ReportRecentFiles();

 public Q_SLOTS:
  // The program's own change (QTextDocument::modificationChanged, say):
  // written into FileChanged, and modifiedChanged is emitted when that
  // differs from what FileChanged held.
  void setModified(bool Modified);

 Q_SIGNALS:
  // The component raised or lowered FileChanged (an open, a save, New, a
  // reload, the file deleted on disk), or setModified changed it.
  void modifiedChanged(bool Modified);
  // The current file name is another one.
  void fileNameChanged(const QString& FileName);
  // The recent list changed, by this window or by another running copy.
  void recentFilesChanged(const QStringList& Files);

 private:
  class TLink;
  TLink* FLink;  // owned by the component: it frees this object when it goes
  TAccess FAccess;
};

// The Qt signals of a component with TOrvane's notifications (Orvane of
// <orvane/Orvane.h>): DocumentSignals(Orvane). It takes the component's
// OnFileChangedChange, OnFileNameChange and OnRecentFilesChange, calling
// the callbacks that were set there before it; a callback set afterwards
// replaces its signal.
template <class TDocument>
TQtDocumentSignals* DocumentSignals(TDocument* Document) {
  TQtDocumentSignals::TAccess Access{.Modified = [Document] { return Document->FileChanged; },
                                     .SetModified = [Document](bool Value) { Document->FileChanged = Value; },
                                     .FileName = [Document] { return Document->CurrentFileName(); },
                                     .RecentFiles = [Document] { return Document->RecentFiles().Strings(); }};
  auto* Signals = new TQtDocumentSignals(Document, std::move(Access));
  const QPointer<TQtDocumentSignals> Alive(Signals);
  Document->OnFileChangedChange = [Alive, Before = std::move(Document->OnFileChangedChange)](bool Value) {
    if (Before) Before(Value);
    if (Alive) Alive->ReportModified(Value);
  };
  Document->OnFileNameChange = [Alive, Before = std::move(Document->OnFileNameChange)](const std::string& Name) {
    if (Before) Before(Name);
    if (Alive) Alive->ReportFileName(Name);
  };
  Document->OnRecentFilesChange = [Alive, Before = std::move(Document->OnRecentFilesChange)](TObject* Sender) {
    if (Before) Before(Sender);
    if (Alive) Alive->ReportRecentFiles();
  };
  return Signals;
}

}  // namespace orvane
