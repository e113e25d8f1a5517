#include "QtBackend.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <optional>

#include "Dialogs.h"
#include "Forms.h"
#include "QtPeers.h"
#include "SysUtils.h"
#include "Translate.h"

namespace orvane {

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
      Report(Tr("Application", "An unknown error occurred"));
    }
    return false;
  }

 private:
  static void Report(const std::string& Message) {
    QTimer::singleShot(0, [Message] { Dispatch([&] { throw Exception(Message); }); });
  }
};

// The icon of the menu bar's overflow button, asked of the style when the
// button is first drawn: the menu bar makes that button, hidden, as it is
// made, and the first icon read loads every image format plugin, a
// twentieth of the window's start-up, for a button that shows only in a
// window too narrow for its menus.
class TDeferredIconEngine : public QIconEngine {
 public:
  explicit TDeferredIconEngine(QStyle::StandardPixmap Pixmap) : FPixmap(Pixmap) {}
  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    Real().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
  }
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return Real().pixmap(Size, Mode, State);
  }
  QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State, qreal Scale) override {
    return Real().pixmap(Size, Scale, Mode, State);
  }
  QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return Real().actualSize(Size, Mode, State);
  }
  QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override {
    return Real().availableSizes(Mode, State);
  }
  QIconEngine* clone() const override { return new TDeferredIconEngine(FPixmap); }
  QString key() const override { return QStringLiteral("orvane-deferred"); }

 private:
  const QIcon& Real() {
    if (!FLoaded) {
      // The application's style when drawn, not a style held since: a
      // program may have set another meanwhile, and the old one is gone.
      FIcon = QApplication::style()->standardIcon(FPixmap);
      FLoaded = true;
    }
    return FIcon;
  }
  QStyle::StandardPixmap FPixmap;
  QIcon FIcon;
  bool FLoaded = false;
};

// The desktop's style, but for that one icon.
class TQtStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap Pixmap, const QStyleOption* Option, const QWidget* Widget) const override {
    if (Pixmap == SP_ToolBarHorizontalExtensionButton && !Option && qobject_cast<const QMenuBar*>(Widget))
      return QIcon(new TDeferredIconEngine(Pixmap));
    return QProxyStyle::standardIcon(Pixmap, Option, Widget);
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
// each with the patterns of the pair it came from. A filter without "|" is
// in Qt's own syntax already, its entries separated by ";;".
QStringList NameFilters(const std::string& Filter) {
  if (Filter.find('|') == std::string::npos)
    return InterfaceToQString(Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  const QStringList Parts = InterfaceToQString(Filter).split(QLatin1Char('|'));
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

// Qt's own file dialog reads a typed name that holds '"' as a list of quoted
// names, and would hand back another file than the one typed. We never ask
// for several files, so such a name is taken whole, with the same default
// suffix, folder and overwrite question the dialog gives any other name.
class TQtFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // The name taken whole, when the dialog was accepted with one.
  std::optional<QString> TypedName;

 protected:
  void accept() override {
    // A native dialog has no such field and returns the name as chosen.
    auto* Edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString Typed = Edit ? Edit->text() : QString();
    if (!Typed.contains(QLatin1Char('"'))) return QFileDialog::accept();
    QString Path = directory().absoluteFilePath(Typed);
    if (QFileInfo(Path).isDir()) {
      setDirectory(Path);
      Edit->clear();
      return;
    }
    if (!defaultSuffix().isEmpty() && !QFileInfo(Path).fileName().contains(QLatin1Char('.')))
      Path += QLatin1Char('.') + defaultSuffix();
    if (acceptMode() == AcceptSave && QFileInfo::exists(Path) && !testOption(DontConfirmOverwrite)) {
      const auto Answer = QMessageBox::warning(
          this, windowTitle(),
          QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(Path).fileName()),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
      if (Answer != QMessageBox::Yes) return;
    }
    TypedName = Path;
    QDialog::accept();
  }
};

// A right-to-left language's catalog answers "RTL" here, and Qt then
// turns every window round; lupdate lists it with the library's texts.
[[maybe_unused]] const char* const LayoutDirection = QT_TRANSLATE_NOOP("QGuiApplication", "QT_LAYOUT_DIRECTION");

// Where the catalogs of the library and its programs are: beside the
// program in an installed tree or the build tree (bin/ and
// share/orvane/translations/), else where this library was to be installed.
QStringList TranslationFolders() {
  return {QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orvane/translations"),
          QStringLiteral(ORVANE_TRANSLATIONS_DIR)};
}

class TQtBackend : public TBackend {
 public:
  TQtBackend(int& Argc, char** Argv) : FApp(std::make_unique<TQtApplication>(Argc, Argv)) {
    QApplication::setQuitOnLastWindowClosed(false);
    // The menus stay in the window rather than going to a desktop's global
    // menu: the window matches the recent entries' Alt keys and the menus'
    // mnemonics itself, and the question whether a global menu is there is
    // a call over D-Bus that held up every start.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    if (const QString Name = QApplication::style()->name(); !Name.isEmpty()) {
      auto* Style = new TQtStyle(Name);
      // A style the factory doesn't know by that name (a program's own) is
      // left as it is.
      if (Style->baseStyle() && Style->baseStyle()->name().compare(Name, Qt::CaseInsensitive) == 0)
        QApplication::setStyle(Style);
      else
        delete Style;
    }
    QObject::connect(FApp.get(), &QGuiApplication::commitDataRequest, FApp.get(), &TQtBackend::CommitData);
    LoadOwnTranslations();
  }
  // In the program's own QApplication, whose settings and session handling
  // stay as the program made them.
  TQtBackend() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
      throw EInvalidOperation("The Qt backend needs a QApplication: create it first");
    LoadOwnTranslations();
  }
  ~TQtBackend() override {
    for (const auto& Translator : FTranslators) QCoreApplication::removeTranslator(Translator.get());
  }

  std::string Translate(const char* Context, const char* Text) const override {
    return QCoreApplication::translate(Context, Text).toStdString();
  }

  // A right-to-left language turns the windows round: Qt reads that from
  // the catalog, as it reads the rest.
  bool LoadTranslation(const std::string& Name) override {
    auto Translator = std::make_unique<QTranslator>();
    for (const QString& Folder : TranslationFolders()) {
      if (Translator->load(QLocale(), QString::fromStdString(Name), QStringLiteral("_"), Folder)) {
        QCoreApplication::installTranslator(Translator.get());
        FTranslators.push_back(std::move(Translator));
        return true;
      }
    }
    return false;
  }

  int MessageBox(const std::string& Text, const std::optional<std::string>& Title, int Flags) override {
    QMessageBox Box(IconFor(Flags), InterfaceToQString(Title.value_or(std::string())), InterfaceToQString(Text),
                    QMessageBox::NoButton, DialogParent());
    QList<QMessageBox::StandardButton> Buttons;
    switch (Flags & MB_BUTTONMASK) {
      case MB_YESNOCANCEL:
        Buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        Box.setEscapeButton(QMessageBox::Cancel);
        break;
      case MB_YESNO: Buttons = {QMessageBox::Yes, QMessageBox::No}; break;
      case MB_OKCANCEL:
        Buttons = {QMessageBox::Ok, QMessageBox::Cancel};
        Box.setEscapeButton(QMessageBox::Cancel);
        break;
      default: Buttons = {QMessageBox::Ok}; break;
    }
    for (const QMessageBox::StandardButton Button : Buttons) Box.addButton(Button);
    const qsizetype Default = (Flags & MB_DEFMASK) >> 8;
    Box.setDefaultButton(Buttons.value(Default < Buttons.size() ? Default : 0));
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
    // The desktop's own dialog (GTK's, KDE's, the XDG portal's) whenever Qt's
    // platform theme offers one: it is the dialog users know, with their
    // bookmarks. Where none exists (offscreen, a bare X server) Qt shows its
    // own; the tests ask for Qt's own everywhere (Qt::AA_DontUseNativeDialogs),
    // so that they can drive it. This is the one place the choice is made.
    TQtFileDialog Box(DialogParent());
    Box.setAcceptMode(Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // A typed name of a missing file comes back to the caller, who decides.
    Box.setFileMode(QFileDialog::AnyFile);
    Box.setWindowTitle(InterfaceToQString(
        Dialog.Title.empty() ? (Open ? Tr("TFileDialog", "Open") : Tr("TFileDialog", "Save As")) : Dialog.Title));
    if (!Dialog.Filter.empty()) Box.setNameFilters(NameFilters(Dialog.Filter));
    // Qt would add the suffix to any name without one, "Makefile" too: an
    // Open dialog's name gets it only when the name as typed isn't there.
    if (!Open) Box.setDefaultSuffix(InterfaceToQString(Dialog.DefaultExt));
    if (!Dialog.FileName.empty()) {
      const std::string Folder = ExtractFilePath(Dialog.FileName);
      if (!Folder.empty()) Box.setDirectory(InterfaceToQString(Folder));
      Box.selectFile(InterfaceToQString(ExtractFileName(Dialog.FileName)));
    }
    if (Box.exec() != QDialog::Accepted) return false;
    if (Box.TypedName) {
      Dialog.FileName = FromQString(*Box.TypedName);
      if (Open) Dialog.FileName = NameWithDefaultExt(Dialog.FileName, Dialog.DefaultExt);
      return true;
    }
    if (Box.selectedFiles().isEmpty()) return false;
    Dialog.FileName = FromQString(Box.selectedFiles().constFirst());
    if (Open) Dialog.FileName = NameWithDefaultExt(Dialog.FileName, Dialog.DefaultExt);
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
  std::unique_ptr<TPeer> WatchFolder(TFolderWatcher& Watcher) override { return CreateQtFolderWatch(Watcher); }
  void RunSliced(TSlicedWork& Work, const std::string& Caption, const std::string& FileName) override {
    RunSlicedWithDialog(Work, Caption, FileName, DialogParent());
  }

 private:
  // The session is ending: the main form may refuse, as at a close request.
  static void CommitData(QSessionManager& Manager) {
    if (!Application || !Manager.allowsInteraction()) return;
    bool Allowed = false;
    DispatchFromQt([&] { Allowed = Application->SessionEndAllowed(); });
    if (!Allowed) Manager.cancel();
    Manager.release();
  }

  // Qt's own texts (the buttons of message boxes, the file dialog's), then
  // the library's, for the system's language.
  void LoadOwnTranslations() {
    auto Qt = std::make_unique<QTranslator>();
    if (Qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(Qt.get());
      FTranslators.push_back(std::move(Qt));
    }
    LoadTranslation("orvane");
  }

  std::unique_ptr<TQtApplication> FApp;  // null in the program's own QApplication
  std::vector<std::unique_ptr<QTranslator>> FTranslators;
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

std::unique_ptr<TBackend> CreateQtBackend() { return std::make_unique<TQtBackend>(); }

}  // namespace orvane
