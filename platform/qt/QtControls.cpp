/*
 * Builds the Qt widgets behind the library's controls and keeps both sides in step.
 * CreateControlPeer tries the known control kinds in turn, hands the new widget to the control as
 * its peer, then calls Changed, which applies the enabled state, the geometry and the kind's own
 * properties. User input travels the other way: Qt signals and event filters call the control
 * through DispatchFromQt, whose depth count makes DeleteQtObject put off deletions while a handler
 * runs. The memo shares its buffer with the view instead of copying text, and two timers flush and
 * compact its journal.
 */
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Forms.h"
#include "QtEditorPane.h"
#include "QtPeers.h"
#include "StdCtrls.h"

namespace orvane {

namespace {

// A control's peer: a widget of kind W that follows the control's state.
template <class W, class C, class P = TPeer>
class TQtControl : public W, public P {
 public:
  TQtControl(C& AControl, QWidget* Client) : W(Client), FControl(AControl) {}
  void Changed() override {
    this->setEnabled(FControl.Enabled());
    Place();
    Update();
  }

 protected:
  virtual void Update() {}
  // Control coordinates are in units of 120 per inch, so at 96 dpi ScaleFor gives 0.8 and a width
  // of 100 becomes 80 pixels. A control whose owner isn't a form is not placed.
  void Place() {
    if (auto* Form = dynamic_cast<TForm*>(FControl.Owner()))
      PlaceControl(FControl, *Form, ScaleFor(this), this->parentWidget()->size());
  }
  C& FControl;
};

class TQtLabel : public TQtControl<QLabel, TLabel> {
 public:
  using TQtControl::TQtControl;

 protected:
  void Update() override {
    setText(InterfaceToQString(FControl.Caption()));
    // Changed placed the label before this text was set; an auto-sized one needs its width taken
    // again from the new size hint.
    Place();
  }
};

class TQtEdit : public TQtControl<QLineEdit, TEdit> {
 public:
  TQtEdit(TEdit& AControl, QWidget* Client) : TQtControl(AControl, Client) {
    // textEdited comes from the user's typing and not from setText, so Update doesn't echo the
    // control's own text back to it.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& Text) { DispatchFromQt([&] { FControl.PeerTextEdited(FromQString(Text)); }); });
  }

 protected:
  void Update() override {
    const QString Text = InterfaceToQString(FControl.Text());
    // setText moves the cursor to the end and clears the undo history, so a text that is already
    // there must not be set again.
    if (text() != Text) setText(Text);
  }
};

// The memo's text stays in the memo: the view shows and edits it in place.
class TQtMemo : public TQtControl<TQtEditorPane, TMemo, TMemoPeer> {
 public:
  TQtMemo(TMemo& AControl, QWidget* Client) : TQtControl(AControl, Client) {
    View().OnEdited = [this] {
      TextChanged(View().EditedFrom());
      DispatchFromQt([this] { FControl.PeerTextEdited(); });
    };
    // Wrapping turned on or off in the view's own menu is the memo's too.
    auto Shown = View().OnViewChanged;
    // The pane's own handler is kept in Shown and runs first, since this assignment replaces it.
    // The comparison ends the round trip when the wrapping came from the memo itself.
    View().OnViewChanged = [this, Shown] {
      Shown();
      if (FControl.WordWrap() != View().WrapLines())
        DispatchFromQt([this] { FControl.SetWordWrap(View().WrapLines()); });
    };
    View().SetBuffer(&FControl.Buffer());
    // A second after the first edit not yet flushed: typing never waits for
    // the disk, and a crash loses at most that second. A flush still
    // running is looked in on a second later.
    FJournalTimer.setSingleShot(true);
    FJournalTimer.setInterval(1000);
    connect(&FJournalTimer, &QTimer::timeout, this, [this] { DispatchFromQt([this] { FlushJournal(); }); });
    // A journal past its size is rewritten from idle moments, a step each.
    FCompactTimer.setInterval(0);
    // With interval 0 the timer fires whenever the event loop has nothing else waiting, and it
    // runs on until IdleStep reports no more work.
    connect(&FCompactTimer, &QTimer::timeout, this, [this] {
      DispatchFromQt([this] {
        if (!FControl.Journal().IdleStep()) FCompactTimer.stop();
      });
    });
    View().installEventFilter(this);
  }
  void FlushJournalLater() override {
    // A running timer isn't restarted, or steady typing would keep putting the flush off: edits at
    // 0, 0.4 and 0.9 seconds are all flushed at 1.
    if (!FJournalTimer.isActive()) FJournalTimer.start();
  }
  // The window losing the focus may be the user leaving for good.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == &View() && Event->type() == QEvent::FocusOut) DispatchFromQt([this] { FlushJournal(); });
    return TQtControl::eventFilter(Watched, Event);
  }
  void TextSet() override {
    View().BufferReset();
    TextChanged();
    ShowFormat();
  }
  size_t CaretLine() const override { return View().Buffer() ? View().Buffer()->LineOf(View().CaretPosition()) : 0; }
  void SetCaretLine(size_t Line) override {
    if (auto* Buffer = View().Buffer())
      View().SetCaretPosition(Buffer->LineStart(std::min(Line, Buffer->LineCount() - 1)));
  }
  bool AtSavePoint() const override { return View().Model().AtSavePoint(); }
  // A save may have changed the encoding.
  void SetSavePoint() override {
    View().MarkSaved();
    ShowFormat();
  }
  void DropSavePoint() override { View().ForgetSavePoint(); }

  void Execute(TMemoCommand Command) override {
    TQtTextView& V = View();
    switch (Command) {
      case TMemoCommand::Undo: V.Undo(); break;
      case TMemoCommand::Redo: V.Redo(); break;
      case TMemoCommand::Cut: V.Cut(); break;
      case TMemoCommand::Copy: V.Copy(); break;
      case TMemoCommand::Paste: V.Paste(); break;
      case TMemoCommand::Delete: V.DeleteSelection(); break;
      case TMemoCommand::SelectAll: V.SelectAll(); break;
      case TMemoCommand::ZoomIn: V.ZoomIn(); break;
      case TMemoCommand::ZoomOut: V.ZoomOut(); break;
      case TMemoCommand::ResetZoom: V.ResetZoom(); break;
      default: ExecuteFind(Command); return;
    }
  }
  bool CanExecute(TMemoCommand Command) const override {
    const TQtTextView& V = View();
    switch (Command) {
      case TMemoCommand::Undo: return V.CanUndo();
      case TMemoCommand::Redo: return V.CanRedo();
      case TMemoCommand::Cut:
      case TMemoCommand::Copy:
      case TMemoCommand::Delete: return V.Model().HasSelection();
      case TMemoCommand::SelectAll: return V.Buffer() && !V.Buffer()->Empty();
      case TMemoCommand::ZoomIn: return V.Zoom() < TQtTextView::MaxZoom;
      case TMemoCommand::ZoomOut: return V.Zoom() > TQtTextView::MinZoom;
      case TMemoCommand::ResetZoom: return V.Zoom() != 0;
      // Paste and the find commands count as available whatever the state of the view.
      default: return true;
    }
  }

 protected:
  void Update() override {
    View().SetWrapLines(FControl.WordWrap());
    SetStatusBarVisible(FControl.ShowStatusBar());
    ShowFormat();
  }

 private:
  // Runs from the journal timer and on loss of focus. A flush still due afterwards is tried again
  // in a second. One compaction step is taken here at once, and the idle timer starts only if that
  // step leaves more to do.
  void FlushJournal() {
    TBufferJournal& Journal = FControl.Journal();
    Journal.Flush();
    if (Journal.FlushDue()) FJournalTimer.start();
    if (!FCompactTimer.isActive() && Journal.IdleStep()) FCompactTimer.start();
  }
  void ShowFormat() {
    const TTextFormat& Format = FControl.Format();
    QString Encoding = InterfaceToQString(EncodingName(Format.Encoding));
    if (Format.ByteOrderMark) Encoding += QStringLiteral(" BOM");
    const char* Names[] = {"LF", "CRLF", "CR"};
    // The names stand in the order of the line break's enumerators; the clamp keeps the index
    // inside the array.
    QString Breaks = QLatin1String(Names[std::clamp(static_cast<int>(Format.LineBreak), 0, 2)]);
    // Lines of the file that ended otherwise keep their breaks; say so.
    if (View().Buffer() && !View().Buffer()->Breaks().empty()) Breaks = TQtEditorPane::tr("%1, mixed").arg(Breaks);
    SetFormat(Encoding, Breaks);
  }
  void ExecuteFind(TMemoCommand Command) {
    switch (Command) {
      case TMemoCommand::Find: FindBar().OpenFind(); break;
      case TMemoCommand::FindNext: FindBar().FindNext(); break;
      case TMemoCommand::FindPrevious: FindBar().FindPrevious(); break;
      case TMemoCommand::Replace: FindBar().OpenReplace(); break;
      case TMemoCommand::GoToLine: GoToLine(); break;
      default: break;
    }
  }

  QTimer FJournalTimer, FCompactTimer;
};

class TQtCheckBox : public TQtControl<QCheckBox, TCheckBox> {
 public:
  TQtCheckBox(TCheckBox& AControl, QWidget* Client) : TQtControl(AControl, Client) {
    // clicked, unlike toggled, isn't emitted by setChecked, so Update can set the box without
    // calling the control back.
    connect(this, &QCheckBox::clicked, this,
            [this](bool Checked) { DispatchFromQt([&] { FControl.SetChecked(Checked); }); });
  }

 protected:
  void Update() override {
    setText(InterfaceToQString(FControl.Caption()));
    setChecked(FControl.Checked());
  }
};

// Two small arrow buttons; Up and Down in the attached edit step as well.
class TQtUpDown : public TQtControl<QWidget, TUpDown> {
 public:
  TQtUpDown(TUpDown& AControl, QWidget* Client) : TQtControl(AControl, Client) {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(MakeButton(Qt::UpArrow, +1));
    Layout->addWidget(MakeButton(Qt::DownArrow, -1));
  }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress) {
      const int Key = static_cast<QKeyEvent*>(Event)->key();
      if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
        DispatchFromQt([&] { FControl.Step(Key == Qt::Key_Up ? +1 : -1); });
        return true;
      }
    }
    return QWidget::eventFilter(Watched, Event);
  }

 protected:
  void Update() override {
    // An associate that has no peer yet counts as none; the filter is then installed by a later
    // Changed.
    auto* Edit = FControl.Associate() ? dynamic_cast<QWidget*>(FControl.Associate()->Peer()) : nullptr;
    if (Edit != FEdit) {
      if (FEdit) FEdit->removeEventFilter(this);
      FEdit = Edit;
      if (FEdit) FEdit->installEventFilter(this);
    }
  }

 private:
  QToolButton* MakeButton(Qt::ArrowType Arrow, int Direction) {
    auto* Button = new QToolButton(this);
    Button->setArrowType(Arrow);
    Button->setAutoRepeat(true);
    // Clicking an arrow leaves the keyboard focus where it was, so typing in the edit can go on.
    Button->setFocusPolicy(Qt::NoFocus);
    // Ignoring the size hints lets the layout shrink the buttons to whatever height the control
    // has, half for each.
    Button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(Button, &QToolButton::clicked, this,
            [this, Direction] { DispatchFromQt([&] { FControl.Step(Direction); }); });
    return Button;
  }
  QWidget* FEdit = nullptr;
};

template <class P, class C>
bool TryCreate(TControl& Control, QWidget* Client) {
  auto* Typed = dynamic_cast<C*>(&Control);
  if (!Typed) return false;
  auto Peer = std::make_unique<P>(*Typed, Client);
  // Taken before release() empties Peer, and still of the widget's full type for the calls below.
  P* Widget = Peer.get();
  // The widget belongs to the control; the client widget must not free it too.
  Control.SetPeer(std::unique_ptr<TPeer>(static_cast<TPeer*>(Peer.release())));
  // A child added to a window already on screen stays hidden until shown.
  Widget->show();
  Widget->Changed();
  return true;
}

}  // namespace

// The chain stops at the first match, and the casts match derived classes too, so a class derived
// from a listed one must come before it. A control of no listed kind gets no peer.
void CreateControlPeer(TControl& Control, QWidget* Client) {
  TryCreate<TQtLabel, TLabel>(Control, Client) || TryCreate<TQtEdit, TEdit>(Control, Client) ||
      TryCreate<TQtMemo, TMemo>(Control, Client) || TryCreate<TQtCheckBox, TCheckBox>(Control, Client) ||
      TryCreate<TQtUpDown, TUpDown>(Control, Client);
}

// Left and Top stay fixed, so a right or bottom anchor stretches the control. At scale 0.8, with a
// form designed 400 wide, a control at 300 of width 80 has a gap of 20, or 16 pixels; in a client
// area of 480 pixels it gets 480 - 16 - 240 = 224. A form without a design size leaves the scaled
// size alone.
void PlaceControl(TControl& Control, const TForm& Form, double Scale, QSize ClientSize) {
  auto* Widget = dynamic_cast<QWidget*>(Control.Peer());
  if (!Widget) return;
  auto Scaled = [Scale](int V) { return static_cast<int>(std::lround(V * Scale)); };
  int Left = Scaled(Control.Left()), Top = Scaled(Control.Top());
  int Width = Scaled(Control.Width()), Height = Scaled(Control.Height());
  // An anchored side keeps its distance to the client area's edge.
  if ((Control.Anchors() & akRight) && Form.ClientWidth() > 0)
    Width = ClientSize.width() - Scaled(Form.ClientWidth() - Control.Left() - Control.Width()) - Left;
  if ((Control.Anchors() & akBottom) && Form.ClientHeight() > 0)
    Height = ClientSize.height() - Scaled(Form.ClientHeight() - Control.Top() - Control.Height()) - Top;
  if (auto* Label = dynamic_cast<TLabel*>(&Control); Label && Label->AutoSize())
    Width = std::max(Width, Widget->sizeHint().width());
  // A right-to-left language (Arabic) mirrors the form: a control's left
  // edge stands as far from the right edge as it was from the left.
  if (Widget->isRightToLeft()) Left = ClientSize.width() - Left - std::max(Width, 0);
  // Anchors give a negative size once the client area is too small, hence the clamp to zero.
  // Mirrored in 320 pixels, a control at 16 of width 80 lands at 224, again 16 from its edge.
  Widget->setGeometry(Left, Top, std::max(Width, 0), std::max(Height, 0));
}

}  // namespace orvane
