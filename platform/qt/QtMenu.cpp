#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "QtPeers.h"

TQtMenuItemPeer::TQtMenuItemPeer(TMenuItem& AItem, QWidget* Container) : FItem(AItem), FContainer(Container) {
  if (auto* Bar = qobject_cast<QMenuBar*>(Container)) {
    FMenu = new QMenu(Bar);
    FAction = FMenu->menuAction();
    Bar->addAction(FAction);
  } else {
    FAction = new QAction(Container);
    Container->addAction(FAction);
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
  QString Text = ToQString(FItem.Caption());
  // Shown beside the caption; the key itself is matched by the window.
  if (FItem.ShortCut() != scNone) Text += QLatin1Char('\t') + ToQString(ShortCutToText(FItem.ShortCut()));
  if (FMenu) FMenu->setTitle(ToQString(FItem.Caption()));
  FAction->setSeparator(FItem.IsSeparator());
  FAction->setText(FItem.IsSeparator() ? QString() : Text);
  FAction->setVisible(FItem.Visible());
  FAction->setEnabled(FItem.Enabled());
}

void TQtMenuItemPeer::ChildAdded(TMenuItem& Child) {
  if (QMenu* Parent = Menu()) Child.SetPeer(std::make_unique<TQtMenuItemPeer>(Child, Parent));
}
