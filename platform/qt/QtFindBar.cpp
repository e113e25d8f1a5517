/*
 * Finds, counts, marks and replaces matches in a text view, all from one compiled pattern and one
 * source over the view's buffer. An edited pattern is compiled afresh, then a count and a find are
 * started, and Work steps them in time slices from a timer, the find before the count. Both runs
 * read the pattern and the source, so Prepare and Source drop them before either is rebuilt. The
 * owner must report text changes and caret moves; a flag masks the moves the bar makes itself.
 * Replace All runs apart from the timer, as two sliced jobs: a tally of the cost, then the edit.
 * The status line is worked out afresh from the state these steps leave.
 */
#include "QtFindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <climits>

#include "Progress.h"
#include "QtEditModel.h"
#include "QtPeers.h"
#include "QtTextView.h"
#include "SysUtils.h"
#include "TextBuffer.h"

namespace orvane {

namespace {

// The marks for a paint are looked for from this far before the first
// piece asked for (a match that began there still shows), or from its
// line's start, and this far past the piece, for the pieces after it.
constexpr size_t MarkBefore = 4096;
constexpr size_t MarkAfter = 16384;
// More marks than this in one stretch of text are not worth their cost.
constexpr size_t MaxMarks = 20000;
// A selection taken as the text to find: a line's worth, not a book.
constexpr size_t MaxTaken = 1000;

// The source hands out the piece that holds Pos, so the offset within it is Pos less the piece's
// start: in a piece starting at 4096, position 4100 is byte 4. Pos must lie below the text's size.
unsigned char ByteAt(const TTextSource& Text, size_t Pos) {
  const TTextSource::TPiece Piece = Text.PieceAt(Pos);
  return static_cast<unsigned char>(Piece.Bytes[Pos - Piece.Start]);
}

// Replace All's bytes of text a step: its count of what the undo step
// would keep reads, its replacement edits and reads.
constexpr size_t CostStepBytes = 1u << 20;
constexpr size_t ReplaceStepBytes = 256u << 10;

// Replace All's count first, in slices with progress, changing nothing.
class TCostWork : public TSlicedWork {
 public:
  // The run hands each edit to the lambda, which only adds up its cost. FCost is declared before
  // FRun, so it exists before the run that reports into it and is destroyed after it. The lambda
  // keeps this, so the object must stay where it was built.
  TCostWork(const TTextSearch& Search, const TTextSource& Text, const std::string& With)
      : FText(Text),
        FRun(Search, Text, With, TReplaceAllRun::TTarget::Copy, [this](const TTextEdit& Edit) { FCost.Add(Edit); }) {}
  // The run answers true at its end, sliced work true while more is left, hence the negation.
  bool Step() override { return !FRun.Step(CostStepBytes); }
  // A fraction from 0 to 1. An empty text counts as finished, which avoids dividing zero by zero.
  double Progress() const override {
    return FText.Size() == 0 ? 1.0 : static_cast<double>(FRun.Progress()) / static_cast<double>(FText.Size());
  }
  const TQtReplaceAllCost& Cost() const { return FCost; }
  const std::string& Error() const { return FRun.Error(); }

 private:
  const TTextSource& FText;
  TQtReplaceAllCost FCost;
  TReplaceAllRun FRun;
};

// Then the replacement, in the model's steps: the window paints between
// them but takes no input; a cancel puts the text back.
class TReplaceWork : public TSlicedWork {
 public:
  // Only borrows the run: whoever began it still has to call Finish or Cancel on it once the
  // slices end.
  explicit TReplaceWork(TQtEditModel::TReplaceAll& Run) : FRun(Run) {}
  bool Step() override { return !FRun.Step(ReplaceStepBytes); }
  double Progress() const override { return FRun.Progress(); }
  bool CanCancel() const override { return FRun.CanCancel(); }

 private:
  TQtEditModel::TReplaceAll& FRun;
};

// A flag up while a scope runs: the bar moving the caret itself, which the
// owner tells it of too, or replacing.
class TFlagUp {
 public:
  explicit TFlagUp(bool& Flag) : FFlag(Flag) { FFlag = true; }
  // Lowers the flag on every way out of the scope, exceptions included. It doesn't put back an
  // earlier value, so two scopes on the same flag must not nest.
  ~TFlagUp() { FFlag = false; }
  TFlagUp(const TFlagUp&) = delete;
  TFlagUp& operator=(const TFlagUp&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

// Grapheme clusters as the view's caret steps over them, so that a match
// never begins or ends where the caret can't stand; words as the search
// engine finds them.
class TQtFindBar::TBoundaries : public TTextBoundaries {
 public:
  explicit TBoundaries(const TQtTextView& View) : FView(View) {}
  bool IsGraphemeBoundary(const TTextSource& Text, size_t Pos) const override {
    // The two ends count as boundaries, which also keeps both byte reads below inside the text.
    if (Pos == 0 || Pos >= Text.Size()) return true;
    // Between two ASCII characters (but a CR and its LF) always: most
    // matches cost a look at two bytes, not a layout of their line.
    const unsigned char Before = ByteAt(Text, Pos - 1), After = ByteAt(Text, Pos);
    // In "ab" position 1 is settled here. Next to an accented letter in UTF-8 at least one of the
    // two bytes is 0x80 or more, and the model has to decide.
    if (Before < 0x80 && After < 0x80 && !(Before == '\r' && After == '\n')) return true;
    // The model is asked by position alone, so Text has to be the view's own text.
    return FView.Model().IsGraphemeBoundary(Pos);
  }
  bool IsWordBoundary(const TTextSource& Text, size_t Pos) const override {
    return DefaultTextBoundaries().IsWordBoundary(Text, Pos);
  }

 private:
  const TQtTextView& FView;
};

// Builds a grid of three rows: the find field with its arrows, status and close button, then the
// replace field with its buttons, then the options across all three columns. The bar starts
// hidden, and its icons wait for Open.
TQtFindBar::TQtFindBar(TQtTextView& View, QWidget* Parent)
    : QWidget(Parent), FView(View), FBoundaries(std::make_unique<TBoundaries>(View)) {
  setObjectName(QStringLiteral("findBar"));
  auto* Grid = new QGridLayout(this);
  Grid->setContentsMargins(4, 2, 4, 2);
  Grid->setVerticalSpacing(2);

  FFindText = new QLineEdit(this);
  FFindText->setObjectName(QStringLiteral("findText"));
  FFindText->setPlaceholderText(tr("Find"));
  FFindText->setAccessibleName(tr("Find"));
  FFindText->setMinimumWidth(FFindText->fontMetrics().averageCharWidth() * 16);
  Grid->addWidget(FFindText, 0, 0);

  auto* Options = new QHBoxLayout;
  FPrevious = new QToolButton(this);
  FPrevious->setObjectName(QStringLiteral("findPrevious"));
  FPrevious->setArrowType(Qt::UpArrow);
  FPrevious->setToolTip(tr("Find previous (Shift+F3)"));
  FPrevious->setAccessibleName(tr("Find previous"));
  FNext = new QToolButton(this);
  FNext->setObjectName(QStringLiteral("findNext"));
  FNext->setArrowType(Qt::DownArrow);
  FNext->setToolTip(tr("Find next (F3)"));
  FNext->setAccessibleName(tr("Find next"));
  FMatchCase = new QCheckBox(tr("Match case"), this);
  FMatchCase->setObjectName(QStringLiteral("matchCase"));
  FWholeWords = new QCheckBox(tr("Whole words"), this);
  FWholeWords->setObjectName(QStringLiteral("wholeWords"));
  FRegularExpression = new QCheckBox(tr("Regular expression"), this);
  FRegularExpression->setObjectName(QStringLiteral("regularExpression"));
  FStatus = new QLabel(this);
  FStatus->setObjectName(QStringLiteral("findStatus"));
  FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  for (QWidget* W : std::initializer_list<QWidget*>{FPrevious, FNext}) Options->addWidget(W);
  Options->addWidget(FStatus, 1);
  Grid->addLayout(Options, 0, 1);
  // The options in a row of their own, under the fields: in a narrow window
  // they would otherwise squeeze the count and each other.
  auto* Flags = new QHBoxLayout;
  for (QWidget* W : std::initializer_list<QWidget*>{FMatchCase, FWholeWords, FRegularExpression}) Flags->addWidget(W);
  Flags->addStretch(1);
  Grid->addLayout(Flags, 2, 0, 1, 3);
  auto* Close = FClose = new QToolButton(this);
  Close->setObjectName(QStringLiteral("closeFindBar"));
  Close->setAutoRaise(true);
  Close->setToolTip(tr("Close (Escape)"));
  Close->setAccessibleName(tr("Close the find bar"));
  Grid->addWidget(Close, 0, 2);

  FReplaceText = new QLineEdit(this);
  FReplaceText->setObjectName(QStringLiteral("replaceText"));
  FReplaceText->setPlaceholderText(tr("Replace with"));
  FReplaceText->setAccessibleName(tr("Replace with"));
  Grid->addWidget(FReplaceText, 1, 0);
  FReplaceRow = new QWidget(this);
  auto* Replacing = new QHBoxLayout(FReplaceRow);
  Replacing->setContentsMargins(0, 0, 0, 0);
  FReplace = new QPushButton(tr("Replace"), FReplaceRow);
  FReplace->setObjectName(QStringLiteral("replaceButton"));
  FReplaceFind = new QPushButton(tr("Replace && Find"), FReplaceRow);
  FReplaceFind->setObjectName(QStringLiteral("replaceFindButton"));
  FReplaceAll = new QPushButton(tr("Replace All"), FReplaceRow);
  FReplaceAll->setObjectName(QStringLiteral("replaceAllButton"));
  for (QPushButton* B : {FReplace, FReplaceFind, FReplaceAll}) {
    // In a dialog an auto-default button can be pressed by Enter from another field; here Enter
    // belongs to the event filter.
    B->setAutoDefault(false);
    Replacing->addWidget(B);
  }
  Replacing->addStretch(1);
  Grid->addWidget(FReplaceRow, 1, 1);
  Grid->setColumnStretch(0, 2);
  Grid->setColumnStretch(1, 3);

  // textEdited comes from the user's typing but not from setText, so code that fills the field has
  // to call PatternEdited itself.
  connect(FFindText, &QLineEdit::textEdited, this, [this] { Dispatch([this] { PatternEdited(); }); });
  // The clear button changes the text without an edit of the user's.
  connect(FFindText, &QLineEdit::textChanged, this, [this](const QString& Text) {
    if (Text.isEmpty()) Dispatch([this] { PatternEdited(); });
  });
  for (QCheckBox* Box : {FMatchCase, FWholeWords, FRegularExpression})
    connect(Box, &QCheckBox::toggled, this, [this] { Dispatch([this] { PatternEdited(); }); });
  connect(FPrevious, &QToolButton::clicked, this, [this] { Dispatch([this] { FindPrevious(); }); });
  connect(FNext, &QToolButton::clicked, this, [this] { Dispatch([this] { FindNext(); }); });
  connect(Close, &QToolButton::clicked, this, [this] { Dispatch([this] { CloseBar(); }); });
  connect(FReplace, &QPushButton::clicked, this, [this] { Dispatch([this] { Replace(); }); });
  connect(FReplaceFind, &QPushButton::clicked, this, [this] { Dispatch([this] { ReplaceAndFind(); }); });
  connect(FReplaceAll, &QPushButton::clicked, this, [this] { Dispatch([this] { ReplaceAll(); }); });
  // Escape anywhere in the bar closes it; Enter in a field acts.
  for (QWidget* W : findChildren<QWidget*>()) W->installEventFilter(this);

  // With a zero interval the timer fires each time the event loop has worked through what was
  // waiting, so input and painting get in between two slices.
  FTimer.setInterval(0);
  connect(&FTimer, &QTimer::timeout, this, [this] { Dispatch([this] { Work(); }); });
  // The view keeps a callback that holds this bar, so the destructor has to take it back.
  FView.OnHighlights = [this](size_t From, size_t To, TQtTextView::THighlights& Out) {
    Dispatch([&] { Highlights(From, To, Out); });
  };
  // Tested before FView is used in places that can run after the view has gone, the destructor
  // among them.
  FViewAlive = &FView;
  hide();
  FReplaceText->hide();
  FReplaceRow->hide();
}

TQtFindBar::~TQtFindBar() {
  FTimer.stop();
  if (FViewAlive) FViewAlive->OnHighlights = nullptr;
}

void TQtFindBar::Dispatch(const std::function<void()>& Handler) { DispatchFromQt(Handler); }

// At least one byte a step, so that a run moves on. Zero milliseconds is allowed: Work then does a
// single step each time, since it checks the clock only after stepping.
void TQtFindBar::SetSlices(size_t Bytes, int Milliseconds) {
  FSliceBytes = std::max<size_t>(1, Bytes);
  FSliceMilliseconds = std::max(0, Milliseconds);
}

// Gives the source over the view's present buffer, or null when there is none. Buffers are told
// apart by address, so an edit inside the same buffer keeps the source; TextChanged is what stops
// the runs then.
const TTextSource* TQtFindBar::Source() {
  TTextBuffer* Buffer = FViewAlive ? FView.Buffer() : nullptr;
  if (Buffer != FSourceBuffer || !FSource) {
    // What runs reads the old source: it goes first.
    FFind.reset();
    FCount.reset();
    FSource.reset();
    FSourceBuffer = Buffer;
    if (Buffer) FSource = std::make_unique<TBufferTextSource>(*Buffer);
  }
  return FSource.get();
}

// Compiles the pattern once per edit and answers whether it can be searched for. FPrepared says
// that the field and options were read, not that they were valid: a broken expression is not
// compiled again on each call, and its message stays in FError.
bool TQtFindBar::Prepare() {
  if (FPrepared) return FSearch.Valid();
  FFind.reset();
  FCount.reset();
  FPrepared = true;
  FError.clear();
  const std::string Pattern = FromQString(FFindText->text());
  if (Pattern.empty()) {
    // An empty field gives false with no error, so the bar stays blank instead of turning red.
    FSearch = TTextSearch();
    return false;
  }
  TSearchOptions Options;
  Options.MatchCase = FMatchCase->isChecked();
  Options.WholeWords = FWholeWords->isChecked();
  Options.RegularExpression = FRegularExpression->isChecked();
  if (!FSearch.Compile(Pattern, Options, FBoundaries.get())) FError = FSearch.Error();
  return FSearch.Valid();
}

// Open and close ---------------------------------------------------------------

void TQtFindBar::OpenFind() { Open(false); }

void TQtFindBar::OpenReplace() { Open(true); }

// Fills the field from the selection, if it is short and within one line, or else from the word at
// the caret. A selection that is too long or spans lines gives nothing, and the earlier pattern
// stays.
void TQtFindBar::Open(bool WithReplace) {
  const TQtEditModel& Model = FView.Model();
  const TTextBuffer* Buffer = FView.Buffer();
  std::string Taken;
  // The search as the user types starts here, so that its first match can be the very text taken.
  // With the caret at 12 in a word at [10, 15) it starts at 10; from 12 it would pass that word
  // by.
  size_t TakenAt = Model.SelectionStart();
  if (Buffer && Model.HasSelection()) {
    if (Buffer->LineOf(Model.SelectionStart()) == Buffer->LineOf(Model.SelectionEnd()) &&
        Model.SelectionEnd() - Model.SelectionStart() <= MaxTaken)
      Taken = Model.SelectedText();
  } else if (Buffer && Buffer->Size() > 0) {
    const auto [Start, End] = Model.WordAt(Model.Caret());
    if (End > Start && End - Start <= MaxTaken) {
      Taken = Buffer->Substr(Start, End - Start);
      TakenAt = Start;
    }
    // Blanks are no word to look for.
    if (std::all_of(Taken.begin(), Taken.end(), [](char C) { return C == ' ' || C == '\t'; })) Taken.clear();
  }
  // The icons come with the bar's first showing: the clear button's is
  // looked up in the icon theme, which cost a sixth of the window's
  // start-up, and the first icon read loads the image format plugins.
  FFindText->setClearButtonEnabled(true);
  if (FClose->icon().isNull()) FClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  FReplaceText->setVisible(WithReplace);
  FReplaceRow->setVisible(WithReplace);
  // Shown before the search starts: a hidden bar gives no marks, and a find without a match would
  // beep.
  show();
  // Has to be set before PatternEdited, which searches from it at once.
  FOrigin = TakenAt;
  if (!Taken.empty()) FFindText->setText(InterfaceToQString(Taken));
  PatternEdited();
  FFindText->selectAll();
  FFindText->setFocus(Qt::ShortcutFocusReason);
}

// Drops the runs and what they found but keeps the pattern and its compiled form, so finding next
// still works with the bar closed.
void TQtFindBar::CloseBar() {
  FFind.reset();
  FCount.reset();
  FTimer.stop();
  FCurrent.reset();
  FWrapped = FNotFound = false;
  FMessage.clear();
  // Asked before hide, which takes the focus from any child of the bar that has it.
  const bool HadFocus = isAncestorOf(QApplication::focusWidget());
  hide();
  ForgetHighlights();
  if (FViewAlive && (HadFocus || !FView.hasFocus())) FView.setFocus(Qt::OtherFocusReason);
}

// Sees the keys of every child the constructor made. Returning true ends the key there; Enter on a
// button or a check box is not taken and goes on to that widget.
bool TQtFindBar::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    const auto* Key = static_cast<QKeyEvent*>(Event);
    const bool Enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
    if (Key->key() == Qt::Key_Escape && Key->modifiers() == Qt::NoModifier) {
      Dispatch([this] { CloseBar(); });
      return true;
    }
    if (Enter && Watched == FFindText) {
      const bool Back = Key->modifiers() & Qt::ShiftModifier;
      Dispatch([this, Back] { Back ? FindPrevious() : FindNext(); });
      return true;
    }
    if (Enter && Watched == FReplaceText) {
      Dispatch([this] { ReplaceAndFind(); });
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

// Searching -----------------------------------------------------------------------

void TQtFindBar::PatternEdited() {
  // Without this Prepare would go on answering for the pattern compiled before.
  FPrepared = false;
  FCurrent.reset();
  FWrapped = FNotFound = false;
  FMessage.clear();
  ForgetHighlights();
  if (Prepare() && Source()) {
    // The count is set up first, so StartFind sees one and doesn't start another. The find still
    // gets the first slices, as Work prefers it.
    StartCount();
    StartFind(TFindKind::AsYouType);
  } else {
    FTimer.stop();
  }
  ShowStatus();
}

void TQtFindBar::FindNext() {
  if (FFindText->text().isEmpty()) return OpenFind();
  StartFind(TFindKind::Next);
}

void TQtFindBar::FindPrevious() {
  if (FFindText->text().isEmpty()) return OpenFind();
  StartFind(TFindKind::Previous);
}

void TQtFindBar::StartFind(TFindKind Kind) {
  FFind.reset();
  FWrapped = FNotFound = false;
  FMessage.clear();
  const TTextSource* Text = Source();
  if (!Prepare() || !Text) return ShowStatus();
  // A count stopped by an edit, or by closing, starts again with the search.
  if (!isHidden() && !FCount) StartCount();
  // With [10, 13) selected, next starts at 13 and previous at 10, so neither finds the selected
  // match again at once. Typing starts at the origin, held to the text's size because the text may
  // have shrunk since it was noted.
  const size_t From = Kind == TFindKind::AsYouType ? std::min(FOrigin, Text->Size())
                      : Kind == TFindKind::Next    ? FView.SelectionEnd()
                                                   : FView.SelectionStart();
  FFind = std::make_unique<TFindRun>(
      FSearch, *Text, From, Kind == TFindKind::Previous ? TFindRun::TDirection::Previous : TFindRun::TDirection::Next);
  FFindKind = Kind;
  // A small text is searched at once; a large one goes on between events.
  Work();
}

void TQtFindBar::StartCount() {
  FCount.reset();
  const TTextSource* Text = Source();
  if (!Text || !Prepare()) return;
  FCount = std::make_unique<TCountRun>(FSearch, *Text);
  // Nothing is counted here, only the timer started, so an edit that restarts the count doesn't
  // wait for it.
  if (!FTimer.isActive()) FTimer.start();
}

// Steps the find, or the count when no find is left, until the time slice is used up. At least one
// step is done, and a text small enough is finished without the timer.
void TQtFindBar::Work() {
  QElapsedTimer Clock;
  Clock.start();
  do {
    if (FFind) {
      if (FFind->Step(FSliceBytes)) FindDone();
    } else if (FCount && !FCount->Done()) {
      FCount->Step(FSliceBytes);
    } else {
      break;
    }
  } while (Clock.elapsed() < FSliceMilliseconds);
  // StartFind calls this directly, perhaps with the timer at rest, so a run that outlasts its
  // slice has to start it here.
  if (!Busy())
    FTimer.stop();
  else if (!FTimer.isActive())
    FTimer.start();
  ShowStatus();
}

void TQtFindBar::FindDone() {
  // Taken out of FFind first, so that the bar counts as no longer searching while the selection
  // below calls back into it.
  const std::unique_ptr<TFindRun> Run = std::move(FFind);
  if (const auto& Match = Run->Match()) {
    FWrapped = Run->Wrapped();
    SelectMatch(Match->Start, Match->End);
    // Typing on after a find next searches on from the match it found.
    if (FFindKind != TFindKind::AsYouType) FOrigin = Match->Start;
  } else if (!Run->Error().empty()) {
    FError = Run->Error();
  } else {
    FNotFound = true;
    FCurrent.reset();
    // The status line can't be seen while the bar is hidden, so a failed find is made heard.
    if (isHidden()) QApplication::beep();
  }
}

void TQtFindBar::SelectMatch(size_t Start, size_t End) {
  {
    // Keeps CaretMoved from taking the match as the new origin. With the origin at 10 and "a"
    // found at 40, typing on to "ab" must search from 10 again, not from 40.
    const TFlagUp Own(FMovingCaret);
    FView.SelectRange(Start, End);
  }
  FCurrent = {Start, End};
}

void TQtFindBar::StopRuns() {
  FFind.reset();
  FCount.reset();
  FTimer.stop();
}

void TQtFindBar::TextChanged() {
  // Every run reads the text as it was: none may go on.
  StopRuns();
  FCurrent.reset();
  FWrapped = FNotFound = false;
  ForgetHighlights();
  // Only the count starts again, and only for a visible bar with a valid pattern. A find cut short
  // by the edit is not resumed, so typing in the text doesn't move the selection.
  if (!isHidden() && FPrepared && FSearch.Valid()) StartCount();
  ShowStatus();
}

void TQtFindBar::CaretMoved() {
  if (FMovingCaret) return;
  // A move of the user's own sets where the next search as you type begins.
  FOrigin = FView.SelectionStart();
  // Once the selection is no longer the match found, "3 of 7" would be untrue; without FCurrent
  // the status falls back to "7 matches".
  if (FCurrent && (FView.SelectionStart() != FCurrent->first || FView.SelectionEnd() != FCurrent->second)) {
    FCurrent.reset();
    FWrapped = false;
    ShowStatus();
  }
}

// What the bar says ---------------------------------------------------------------

QString TQtFindBar::Status() const { return FStatus->text(); }

// The first that applies wins: an error, a running find, a message, "Not found", then the count
// with a note on wrapping. State for a lower case may therefore be set and not shown.
void TQtFindBar::ShowStatus() {
  const QLocale Locale;
  QString Text;
  bool Failure = false;
  // Worked out in floating point, so a huge size can't overflow when multiplied by 100: 512 of
  // 2048 gives 25. Without a source, or with an empty one, it is 0.
  const auto Percent = [&](size_t Done) {
    const size_t Size = FSource ? FSource->Size() : 0;
    return Size == 0 ? 0 : static_cast<int>(static_cast<double>(Done) * 100 / static_cast<double>(Size));
  };
  if (!FError.empty()) {
    Text = InterfaceToQString(FError);
    Failure = true;
  } else if (FFind) {
    Text = tr("Searching… %1%").arg(Percent(FFind->Progress()));
  } else if (!FMessage.isEmpty()) {
    Text = FMessage;
  } else if (FNotFound || (FCount && FCount->Done() && FCount->Error().empty() && FCount->Count() == 0)) {
    Text = tr("Not found");
    Failure = true;
  } else {
    if (FCount && FCount->Done() && FCount->Error().empty()) {
      // Two matches before the current one out of seven read "3 of 7". When there is no current
      // match, or the count can't place it, the total is shown alone.
      const std::optional<size_t> Before = FCurrent ? FCount->CountBefore(FCurrent->first) : std::nullopt;
      if (Before)
        Text = tr("%1 of %2")
                   .arg(Locale.toString(static_cast<qulonglong>(*Before + 1)),
                        Locale.toString(static_cast<qulonglong>(FCount->Count())));
      else
        Text = FCount->Count() == 1 ? tr("1 match")
                                    : tr("%1 matches").arg(Locale.toString(static_cast<qulonglong>(FCount->Count())));
    } else if (FCount && !FCount->Done()) {
      Text = tr("Counting… %1%").arg(Percent(FCount->Progress()));
    }
    if (FWrapped) {
      const QString Wrapped = FFindKind == TFindKind::Previous ? tr("Wrapped to the bottom") : tr("Wrapped to the top");
      Text = Text.isEmpty() ? Wrapped : tr("%1 · %2").arg(Text, Wrapped);
    }
  }
  FStatus->setText(Text);
  SetFailed(Failure);
}

void TQtFindBar::SetFailed(bool Value) {
  // ShowStatus comes here after every slice of work, so the style sheets are set only when the
  // state changes.
  if (FFailed == Value) return;
  FFailed = Value;
  // Red in a light theme and in a dark one; the field's own frame stays.
  FStatus->setStyleSheet(Value ? QStringLiteral("color: #e01b24;") : QString());
  FFindText->setStyleSheet(Value ? QStringLiteral("QLineEdit { background-color: #f8d0d0; color: black; }")
                                 : QString());
}

// Marks ------------------------------------------------------------------------------

void TQtFindBar::ForgetHighlights() {
  // An empty list can be a right answer, for a stretch without matches, so a flag of its own says
  // whether the marks hold.
  FMarksValid = false;
  FMarks.clear();
  if (FViewAlive) FView.HighlightsChanged();
}

// Gives the view the matches that touch [From, To). They are scanned for over a wider window and
// kept, so neighbouring pieces of the same paint are mostly served without another scan.
void TQtFindBar::Highlights(size_t From, size_t To, std::vector<std::pair<size_t, size_t>>& Out) {
  if (isHidden() || FReplacing || !FPrepared || !FSearch.Valid()) return;
  const TTextSource* Text = Source();
  if (!Text) return;
  if (!FMarksValid || From < FMarkedFrom || To > FMarkedTo) {
    const TTextBuffer& Buffer = *FView.Buffer();
    const size_t LineStart = Buffer.LineStart(Buffer.LineOf(From));
    // For a piece [10000, 10100) in a line starting at 2000 the window runs from 5904 to 26484, or
    // to the text's end if that is nearer. In a line starting at 9000 it would begin at 9000.
    FMarkedFrom = std::max(LineStart, From > MarkBefore ? From - MarkBefore : 0);
    FMarkedTo = std::min(Text->Size(), To + MarkAfter);
    FMarks.clear();
    FMarksValid = true;
    size_t Pos = FMarkedFrom;
    bool SkipEmpty = false;
    while (Pos <= FMarkedTo && FMarks.size() < MaxMarks) {
      const TTextSearch::TScan Scan = FSearch.Scan(*Text, Pos, FMarkedTo + 1, SkipEmpty);
      // The marks found so far stay, and the window still counts as valid, so a failing pattern is
      // not scanned again at every paint.
      if (!Scan.Error.empty() || !Scan.Match) break;
      if (Scan.Match->End > Scan.Match->Start) FMarks.emplace_back(Scan.Match->Start, Scan.Match->End);
      // An empty match leaves Pos where it was, and SkipEmpty keeps the loop from getting the same
      // one for ever. After [5, 5) the scan goes on from 5 with it set, after [5, 8) from 8
      // without.
      SkipEmpty = Scan.Match->End == Scan.Match->Start;
      Pos = Scan.Match->End;
    }
  }
  // Ends are exclusive: for a piece starting at 100 a mark [90, 100) is left out, while [90, 101)
  // is given whole.
  for (const auto& Mark : FMarks)
    if (Mark.second > From && Mark.first < To) Out.push_back(Mark);
}

// Replacing ---------------------------------------------------------------------------

bool TQtFindBar::SelectionIsMatch(std::optional<TTextMatch>& Match) {
  const TTextSource* Text = Source();
  if (!Text || !Prepare()) return false;
  const size_t Start = FView.SelectionStart(), End = FView.SelectionEnd();
  // Scans the whole text at this one start instead of comparing the selected string, so what lies
  // around it counts: with whole words on, "cat" selected inside "concatenate" is no match. A
  // match that starts here but ends elsewhere is refused as well.
  TTextSearch::TScan Scan = FSearch.Scan(*Text, Start, Start + 1, false);
  if (!Scan.Match || Scan.Match->Start != Start || Scan.Match->End != End) return false;
  Match = std::move(Scan.Match);
  return true;
}

void TQtFindBar::Replace() { ReplaceCurrent(false); }

void TQtFindBar::ReplaceAndFind() { ReplaceCurrent(true); }

void TQtFindBar::ReplaceCurrent(bool ThenFind) {
  std::optional<TTextMatch> Match;
  // When the selection is not a match, the press only finds one, so the user sees what would be
  // replaced before it is.
  if (!SelectionIsMatch(Match)) return StartFind(TFindKind::Next);
  // Expanded before the edit, while the text the match refers to is still in place.
  const std::string With = FSearch.Expand(*Source(), *Match, FromQString(FReplaceText->text()));
  {
    const TFlagUp Own(FMovingCaret);
    FView.ReplaceRange(Match->Start, Match->End, With);
  }
  if (ThenFind) {
    StartFind(TFindKind::Next);
  } else {
    FMessage = tr("Replaced");
    ShowStatus();
  }
}

// Counts first without touching the text, asks if the change is too large to undo, and only then
// edits. Every way out before the edit leaves the text as it was.
void TQtFindBar::ReplaceAll() {
  const TTextSource* Text = Source();
  if (!Prepare() || !Text) return ShowStatus();
  // No find or count may be stepped by the timer while the slices below run and the text changes.
  FFind.reset();
  FCount.reset();
  FTimer.stop();
  FWrapped = FNotFound = false;
  FMessage.clear();
  const std::string With = FromQString(FReplaceText->text());
  const std::string Caption = FromQString(tr("Replace All"));
  const std::string What = FromQString(tr("Replacing “%1”").arg(FFindText->text()));
  // While the text changes, no marks: they would be of the text before.
  const TFlagUp Replacing(FReplacing);
  // Comes after the flag is up, so that a repaint in between can't fill the marks again.
  ForgetHighlights();
  // First what the undo step would keep, without a change.
  TCostWork Counting(FSearch, *Text, With);
  try {
    // A cancel arrives as EAbort. Nothing has been changed at this point, so a message is enough.
    RunSliced(Counting, Caption, What);
  } catch (const EAbort&) {
    FMessage = tr("Replace All cancelled");
    return ShowStatus();
  }
  if (!Counting.Error().empty()) {
    FError = Counting.Error();
    return ShowStatus();
  }
  if (Counting.Cost().Edits() == 0) {
    FNotFound = true;
    return ShowStatus();
  }
  // A cost equal to the limit still fits. The answer is passed on to BeginReplaceAll, which has to
  // know before the first edit.
  const bool Undoable = Counting.Cost().Bytes() <= FView.Model().UndoLimit();
  if (!Undoable) {
    const auto Answer =
        QMessageBox::question(this, tr("Replace All"),
                              tr("Replacing every match changes more text than the undo history keeps, so it "
                                 "can't be undone.\n\nReplace them all anyway?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (Answer != QMessageBox::Yes) return ShowStatus();
  }
  TQtEditModel::TReplaceAllResult Result;
  bool Cancelled = false;
  {
    const TFlagUp Own(FMovingCaret);
    FView.RunEdit([&](TQtEditModel& Model) {
      const std::unique_ptr<TQtEditModel::TReplaceAll> Run = Model.BeginReplaceAll(FSearch, With, Undoable);
      TReplaceWork Work(*Run);
      try {
        RunSliced(Work, Caption, What);
      } catch (const EAbort&) {
        // The abort is caught inside the callback, so RunEdit gets to its own end, and the run is
        // cancelled while it still exists.
        Run->Cancel();
        Cancelled = true;
        return true;  // and back: the view lays out what it showed before
      }
      Result = Run->Finish();
      return Result.Replaced > 0;
    });
  }
  // CaretMoved was masked during the edit, so the origin has to be brought up to date by hand.
  FOrigin = FView.SelectionStart();
  // An error goes before the message in ShowStatus, so the number replaced shows only when there
  // is none.
  FError = Result.Error;
  FMessage = Cancelled ? tr("Replace All cancelled")
                       : tr("%1 replaced").arg(QLocale().toString(static_cast<qulonglong>(Result.Replaced)));
  ShowStatus();
}

}  // namespace orvane
