#include "QtEditorPane.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "QtGoToLine.h"
#include "QtPeers.h"

namespace orvane {

namespace {

// A window of text handed to the boundary finder at once.
constexpr size_t CountWindow = 64u << 10;
// What a caret move counts at once before the rest goes to slices.
constexpr size_t CountAtOnce = 4u << 20;
constexpr size_t CountSlice = 4u << 20;

// Eight bytes at a time, and CRs by memchr: a column at the end of a line
// of megabytes is counted at the speed memory is read.
bool AllAscii(const TTextBuffer& Buffer, size_t From, size_t To) {
  for (const TTextPiece& Piece : Buffer.Pieces(From, To - From)) {
    const char* Data = Piece.Text.data();
    const size_t Size = Piece.Text.size();
    if (std::memchr(Data, '\r', Size)) return false;
    uint64_t High = 0;
    size_t At = 0;
    for (; At + 8 <= Size; At += 8) {
      uint64_t Word;
      std::memcpy(&Word, Data + At, 8);
      High |= Word;
    }
    for (; At < Size; ++At) High |= static_cast<unsigned char>(Data[At]);
    if (High & 0x8080808080808080ull) return false;
  }
  return true;
}

}  // namespace

bool TQtGraphemeCount::Step(size_t Budget) {
  const TTextBuffer* Buffer = FModel ? FModel->Buffer() : nullptr;
  if (!Buffer) FPos = FTo;
  while (FPos < FTo && Budget > 0) {
    const size_t Length = std::min({FTo - FPos, CountWindow, std::max<size_t>(Budget, 1)});
    const size_t End = FPos + Length;
    // Between two ASCII characters (a CR and an LF aside) there is always
    // a boundary: such text is a character a byte.
    if (AllAscii(*Buffer, FPos, End) &&
        (End == FTo || End >= Buffer->Size() || static_cast<unsigned char>(Buffer->At(End)) < 0x80)) {
      FCount += Length;
      FPos = End;
      Budget -= std::min(Budget, Length);
      continue;
    }
    size_t Cut = End;
    if (Cut < FTo && !FModel->IsGraphemeBoundary(Cut)) Cut = std::min(FTo, std::max(Cut, FModel->NextGrapheme(Cut)));
    const TQtTextSpan Span = MakeTextSpan(*Buffer, FPos, Cut);
    QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Span.Text);
    while (Finder.toNextBoundary() > 0) ++FCount;
    Budget -= std::min(Budget, Cut - FPos);
    FPos = Cut;
  }
  return Done();
}

TQtEditorPane::TQtEditorPane(QWidget* Parent) : QWidget(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  FView = new TQtTextView(this);
  Layout->addWidget(FView, 1);
  FFindBar = new TQtFindBar(*FView, this);
  Layout->addWidget(FFindBar);
  FStatus = new QWidget(this);
  FStatus->setObjectName(QStringLiteral("StatusBar"));
  auto* Bar = new QHBoxLayout(FStatus);
  Bar->setContentsMargins(6, 2, 6, 2);
  Bar->setSpacing(16);
  auto Field = [this, Bar](const char* Name) {
    auto* Label = new QLabel(FStatus);
    Label->setObjectName(QLatin1String(Name));
    Label->setTextInteractionFlags(Qt::NoTextInteraction);
    Bar->addWidget(Label);
    return Label;
  };
  FPosition = Field("Position");
  FSelection = Field("Selection");
  Bar->addStretch(1);
  FZoom = Field("Zoom");
  FEncoding = Field("Encoding");
  FBreaks = Field("LineBreaks");
  FWrap = Field("Wrap");
  FMode = Field("Mode");
  Layout->addWidget(FStatus);
  FStatus->hide();
  setFocusProxy(FView);
  FView->OnCaretMoved = [this] { CaretMoved(); };
  FView->OnViewChanged = [this] { ViewChanged(); };
  ViewChanged();
}

void TQtEditorPane::SetStatusBarVisible(bool Value) {
  FStatus->setVisible(Value);
  if (Value) CaretMoved();
}

void TQtEditorPane::SetFormat(const QString& Encoding, const QString& LineBreaks) {
  FEncoding->setText(Encoding);
  FBreaks->setText(LineBreaks);
}

QString TQtEditorPane::StatusText() const {
  QStringList Parts;
  for (const QLabel* Label : {FPosition, FSelection, FZoom, FEncoding, FBreaks, FWrap, FMode})
    if (!Label->isHidden() && !Label->text().isEmpty()) Parts << Label->text();
  return Parts.join(QStringLiteral(" | "));
}

void TQtEditorPane::GoToLine() { orvane::GoToLine(*FView, this); }

void TQtEditorPane::keyPressEvent(QKeyEvent* Event) {
  const auto Mods = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
  const int Key = Event->key();
  DispatchFromQt([&] {
    if (Key == Qt::Key_Escape && Mods == Qt::NoModifier && FFindBar->isVisible())
      FFindBar->CloseBar();
    else if (Key == Qt::Key_F && Mods == Qt::ControlModifier)
      FFindBar->OpenFind();
    else if (Key == Qt::Key_H && Mods == Qt::ControlModifier)
      FFindBar->OpenReplace();
    else if (Key == Qt::Key_F3 && Mods == Qt::NoModifier)
      FFindBar->FindNext();
    else if (Key == Qt::Key_F3 && Mods == Qt::ShiftModifier)
      FFindBar->FindPrevious();
    else if (Key == Qt::Key_G && Mods == Qt::ControlModifier)
      GoToLine();
    else
      return Event->ignore();
    Event->accept();
  });
}

// A column known before the edit still holds: typing at the end of a long
// line counts only what was typed.
void TQtEditorPane::TextChanged(size_t From) {
  FFindBar->TextChanged();
  if (FKnown && FKnown->Pos > From) FKnown.reset();
  CaretMoved();
}

void TQtEditorPane::ViewChanged() {
  FWrap->setText(FView->WrapLines() ? tr("Wrap") : tr("No Wrap"));
  FMode->setText(FView->Overwrite() ? tr("OVR") : tr("INS"));
  FMode->setToolTip(FView->Overwrite() ? tr("Overwrite mode: Insert switches back") : tr("Insert mode"));
  FZoom->setText(tr("%1%").arg(static_cast<int>(std::lround(std::pow(1.1, FView->Zoom()) * 100))));
  FZoom->setVisible(FView->Zoom() != 0);
}

// Counting costs nothing while the bar is hidden: it starts when shown.
void TQtEditorPane::CaretMoved() {
  FFindBar->CaretMoved();
  if (FStatus->isHidden() || !FView->Buffer()) return;
  const TQtEditModel& Model = FView->Model();
  const TTextBuffer& Buffer = *FView->Buffer();
  // A count cut short by this move still found the column where it got
  // to: the next count goes on from there.
  if (!FColumnCount.Done() && !FColumnBackwards && FColumnCount.Pos() > FColumnFrom &&
      !(FKnown && FKnown->Line == FColumnLine && FKnown->Pos >= FColumnCount.Pos()))
    FKnown = TKnownColumn{FColumnLine, FColumnCount.Pos(), FColumnBase + FColumnCount.Count()};
  const size_t Caret = Model.Caret();
  const size_t Line = Buffer.LineOf(Caret), Start = Buffer.LineStart(Line);
  FColumnLine = Line;
  FColumnTo = Caret;
  FColumnBackwards = false;
  FColumnBase = 1;
  size_t From = Start;
  // A mark typed right after the known position joins the character
  // before it: the count then starts afresh.
  // A column known in a text since replaced (the caret is told of it before
  // the text is) holds no more.
  if (FKnown && (FKnown->Pos > Buffer.Size() || FKnown->Line >= Buffer.LineCount() ||
                 !Model.IsGraphemeBoundary(FKnown->Pos)))
    FKnown.reset();
  if (FKnown && FKnown->Line == Line && FKnown->Pos <= Caret) {
    From = FKnown->Pos;
    FColumnBase = FKnown->Column;
  } else if (FKnown && FKnown->Line == Line && FKnown->Pos - Caret < Caret - Start) {
    FColumnBackwards = true;
    FColumnBase = FKnown->Column;
  }
  FColumnFrom = FColumnBackwards ? Caret : From;
  FColumnCount = FColumnBackwards ? TQtGraphemeCount(Model, Caret, FKnown->Pos) : TQtGraphemeCount(Model, From, Caret);
  FColumn.reset();
  FSelected.reset();
  FSelectionCount = TQtGraphemeCount(Model, Model.SelectionStart(), Model.SelectionEnd());
  FColumnCount.Step(CountAtOnce);
  FSelectionCount.Step(CountAtOnce);
  ShowPosition();
  if (!FColumnCount.Done() || !FSelectionCount.Done())
    FCounting.start(0, this);
  else
    FCounting.stop();
}

void TQtEditorPane::ShowPosition() {
  const QLocale Locale;
  if (FColumnCount.Done() && !FColumn) {
    FColumn = FColumnBackwards ? FColumnBase - FColumnCount.Count() : FColumnBase + FColumnCount.Count();
    FKnown = TKnownColumn{FColumnLine, FColumnTo, *FColumn};
  }
  FPosition->setText(tr("Ln %1, Col %2")
                         .arg(Locale.toString(static_cast<qulonglong>(FColumnLine) + 1),
                              FColumn ? Locale.toString(static_cast<qulonglong>(*FColumn)) : QStringLiteral("…")));
  const bool Selected = FView->Model().HasSelection();
  FSelection->setVisible(Selected);
  if (Selected)
    FSelection->setText(FSelectionCount.Done()
                            ? tr("%1 selected").arg(Locale.toString(static_cast<qulonglong>(FSelectionCount.Count())))
                            : tr("counting…"));
}

void TQtEditorPane::timerEvent(QTimerEvent* Event) {
  if (Event->timerId() != FCounting.timerId()) return QWidget::timerEvent(Event);
  DispatchFromQt([this] {
    FColumnCount.Step(CountSlice);
    FSelectionCount.Step(CountSlice);
    if (FColumnCount.Done() && FSelectionCount.Done()) FCounting.stop();
    ShowPosition();
  });
}

}  // namespace orvane
