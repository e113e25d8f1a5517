#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "QtPeers.h"

namespace orvane {

namespace {

// How wide a caption may be before its folders are shortened.
constexpr int CaptionLimitInChars = 60;

// The text a menu shows for a caption: "&&" is one "&", and a single "&"
// only marks the accelerator.
QString ShownText(const QString& Caption) {
  QString Out;
  Out.reserve(Caption.size());
  for (qsizetype i = 0; i < Caption.size(); ++i) {
    if (Caption[i] != u'&') {
      Out += Caption[i];
    } else if (i + 1 < Caption.size() && Caption[i + 1] == u'&') {
      Out += u'&';
      ++i;
    }
  }
  return Out;
}

QString DoubleAmpersands(QString S) { return S.replace(u'&', QStringLiteral("&&")); }

// A caption that ends with the file name Path, shortened to Limit pixels by
// cutting the middle of the folders: the accelerator before the name and
// the file's own name stay whole. The cut is made in the plain name and the
// "&" doubled afterwards, so it never falls inside a "&&".
QString ElidedCaption(const QString& Caption, const QString& Path, const QFontMetrics& Metrics, int Limit) {
  const QString EscapedPath = DoubleAmpersands(Path);
  const qsizetype Slash = Path.lastIndexOf(u'/');
  if (Slash <= 0 || !Caption.endsWith(EscapedPath) || Metrics.horizontalAdvance(ShownText(Caption)) <= Limit)
    return Caption;
  const QString Prefix = Caption.left(Caption.size() - EscapedPath.size());
  const QString ShownPrefix = ShownText(Prefix);
  const QString Folders = Path.left(Slash + 1);
  const QString Name = Path.mid(Slash + 1);
  // Keep characters of the folders, half from each end, never half a surrogate pair.
  const auto Shortened = [&](qsizetype Keep) {
    qsizetype Left = (Keep + 1) / 2;
    qsizetype Right = Keep / 2;
    if (Left > 0 && Folders[Left - 1].isHighSurrogate()) --Left;
    if (Right > 0 && Folders[Folders.size() - Right].isLowSurrogate()) --Right;
    return Folders.left(Left) + QChar(0x2026) + Folders.right(Right) + Name;
  };
  qsizetype Low = 0;
  qsizetype High = Folders.size() - 1;
  while (Low < High) {
    const qsizetype Mid = (Low + High + 1) / 2;
    if (Metrics.horizontalAdvance(ShownPrefix + Shortened(Mid)) <= Limit)
      Low = Mid;
    else
      High = Mid - 1;
  }
  return Prefix + DoubleAmpersands(Shortened(Low));
}

// The shortcut as the desktop writes it, in the user's language ("Strg+S"
// in German, from Qt's own catalog); keys Qt has no name for here keep the
// platform's text.
QString ShortCutText(TShortCut Value) {
  const int Key = QtKeyOf(Value);
  if (Key == 0) return InterfaceToQString(ShortCutToText(Value));
  int Combined = Key;
  if (Value & scCtrl) Combined |= Qt::CTRL;
  if (Value & scShift) Combined |= Qt::SHIFT;
  if (Value & scAlt) Combined |= Qt::ALT;
  return QKeySequence(Combined).toString(QKeySequence::NativeText);
}

}  // namespace

namespace {

// Where an item's action goes: before its next sibling's that is shown.
QAction* ActionAfter(const TMenuItem& Item, QWidget* Container, QAction* LastBefore) {
  if (const TMenuItem* Parent = Item.Parent()) {
    for (int i = Parent->IndexOf(&Item) + 1; i < Parent->Count(); ++i) {
      const auto* Peer = dynamic_cast<const TQtMenuItemPeer*>(Parent->Items(i)->Peer());
      if (Peer && Peer->Action() && Container->actions().contains(Peer->Action())) return Peer->Action();
    }
  }
  return LastBefore && Container->actions().contains(LastBefore) ? LastBefore : nullptr;
}

}  // namespace

TQtMenuItemPeer::TQtMenuItemPeer(TMenuItem& AItem, QWidget* Container, QAction* LastBefore)
    : FItem(AItem), FContainer(Container) {
  QAction* Before = ActionAfter(FItem, Container, LastBefore);
  if (auto* Bar = qobject_cast<QMenuBar*>(Container)) {
    FMenu = new QMenu(Bar);
    FAction = FMenu->menuAction();
    Bar->insertAction(Before, FAction);
    // A title's OnClick runs as its menu drops down, so that the owner can
    // grey out or check its items first.
    TMenuItem* Item = &FItem;
    QObject::connect(FMenu, &QMenu::aboutToShow, FMenu, [Item] { DispatchFromQt([Item] { Item->Click(); }); });
  } else {
    FAction = new QAction(Container);
    Container->insertAction(Before, FAction);
    TMenuItem* Item = &FItem;
    // The handler may free the item, and with it this peer and its action:
    // the action is then deleted only once its signal has returned.
    QObject::connect(FAction, &QAction::triggered, FAction, [Item] { DispatchFromQt([Item] { Item->Click(); }); });
  }
  Changed();
  for (int i = 0; i < FItem.Count(); ++i) ChildAdded(*FItem.Items(i));
}

TQtMenuItemPeer::~TQtMenuItemPeer() {
  if (FAction && FContainer) FContainer->removeAction(FAction);
  if (FMenu) {
    DeleteQtObject(FMenu);
  } else if (FAction) {
    FAction->disconnect();
    DeleteQtObject(FAction);
  }
}

QMenu* TQtMenuItemPeer::Menu() {
  if (!FMenu && FAction) {
    FMenu = new QMenu(FContainer);
    FAction->setMenu(FMenu);
  }
  return FMenu;
}

void TQtMenuItemPeer::Changed() {
  if (!FAction) return;
  QString Text = InterfaceToQString(FItem.Caption());
  if (!FItem.Hint().empty()) {
    const QString Hint = InterfaceToQString(FItem.Hint());
    FAction->setToolTip(Hint);
    if (auto* Parent = qobject_cast<QMenu*>(FContainer.data())) {
      Parent->setToolTipsVisible(true);
      const QFontMetrics Metrics(Parent->font());
      Text = ElidedCaption(Text, Hint, Metrics, CaptionLimitInChars * Metrics.averageCharWidth());
    }
    // In a right-to-left window a path would be reordered around its
    // slashes ("tmp/a.txt/"): it stands isolated, left to right, after the
    // accelerator, which stays at the start.
    const QString Caption = InterfaceToQString(FItem.Caption());
    const QString EscapedHint = DoubleAmpersands(Hint);
    if (QGuiApplication::isRightToLeft() && Caption.endsWith(EscapedHint)) {
      const qsizetype Start = Caption.size() - EscapedHint.size();
      Text = Text.left(Start) + QChar(0x2066) + Text.mid(Start) + QChar(0x2069);
    }
  }
  // Shown beside the caption; the key itself is matched by the window.
  if (FItem.ShortCut() != scNone) Text += QLatin1Char('\t') + ShortCutText(FItem.ShortCut());
  if (FMenu) FMenu->setTitle(InterfaceToQString(FItem.Caption()));
  FAction->setSeparator(FItem.IsSeparator());
  FAction->setText(FItem.IsSeparator() ? QString() : Text);
  FAction->setVisible(FItem.Visible());
  FAction->setEnabled(FItem.Enabled());
  // Checkable only while checked or once it was, so that a plain item has
  // no empty box beside it in styles that draw one.
  if (FItem.Checked() || FAction->isCheckable()) {
    FAction->setCheckable(true);
    FAction->setChecked(FItem.Checked());
  }
}

void TQtMenuItemPeer::ChildAdded(TMenuItem& Child) {
  if (QMenu* Parent = Menu()) Child.SetPeer(std::make_unique<TQtMenuItemPeer>(Child, Parent));
}

}  // namespace orvane
