#pragma once

// Internal to the Qt backend.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TextSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvane {

class TQtTextView;

// The find bar under a text view: a row to find (the text, Match case,
// Whole words, Regular expression, where the search stands) and a row to
// replace. Typing searches as you type, from where the selection began;
// every match on screen is marked through the view's OnHighlights, which
// the bar owns. A search of a large text runs in slices between events, so
// that the bar stays typeable: a keystroke restarts it, Escape stops it.
//
// Its owner tells it of every edit or whole-text reset (TextChanged) and
// every move of the caret (CaretMoved), as the view tells the owner; no
// search outlives the text it was made for.
class TQtFindBar : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(orvane::TQtFindBar)

 public:
  TQtFindBar(TQtTextView& View, QWidget* Parent);
  ~TQtFindBar() override;

  // Shows the find row with the selection (within one line) or the word at
  // the caret as the text to find, selected in the field, which takes the
  // keyboard. OpenReplace shows the replace row too.
  void OpenFind();
  void OpenReplace();
  // The next or previous match after or before the selection, wrapping once
  // around the text. With the bar closed, of the last text found; without
  // one, the bar opens instead.
  void FindNext();
  void FindPrevious();
  // Hides the bar, stops what it runs, removes the marks, gives the
  // keyboard back to the view.
  void CloseBar();
  // Replaces the selection when it is a match (then, with Replace & Find,
  // finds the next); else finds the next.
  void Replace();
  void ReplaceAndFind();
  // Replaces every match as one undo step; asks first when that step would
  // not fit the undo history. A long one runs in slices, the window
  // painting but taking no input, with a progress dialog whose Cancel puts
  // the text back.
  void ReplaceAll();

  // From the owner: the text was edited or replaced as a whole; the caret
  // or the selection moved.
  void TextChanged();
  void CaretMoved();

  // What the bar says (a count, "Not found", an error), and whether it says
  // it as a failure.
  QString Status() const;
  bool Failed() const { return FFailed; }
  // Whether a search or a count is still running in slices.
  bool Busy() const { return FFind || (FCount && !FCount->Done()); }
  // The bytes one step of a search reads and the milliseconds of steps
  // between two events: a test makes them small, to see a search run on.
  void SetSlices(size_t Bytes, int Milliseconds);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  class TBoundaries;
  enum class TFindKind { AsYouType, Next, Previous };

  void Open(bool WithReplace);
  void Dispatch(const std::function<void()>& Handler);
  // The text source for the view's buffer as it is now; null without one.
  const TTextSource* Source();
  // Compiles the field's text with the options; false (the error shown)
  // when it can't be searched for.
  bool Prepare();
  void PatternEdited();
  void StartFind(TFindKind Kind);
  void StartCount();
  void StopRuns();
  void Work();
  void FindDone();
  void SelectMatch(size_t Start, size_t End);
  bool SelectionIsMatch(std::optional<TTextMatch>& Match);
  void ReplaceCurrent(bool ThenFind);
  void ShowStatus();
  void SetFailed(bool Value);
  void Highlights(size_t From, size_t To, std::vector<std::pair<size_t, size_t>>& Out);
  void ForgetHighlights();

  TQtTextView& FView;
  QPointer<TQtTextView> FViewAlive;  // null once the view is gone before the bar
  QLineEdit* FFindText;
  QLineEdit* FReplaceText;
  QWidget* FReplaceRow;
  QCheckBox* FMatchCase;
  QCheckBox* FWholeWords;
  QCheckBox* FRegularExpression;
  QLabel* FStatus;
  QToolButton* FPrevious;
  QToolButton* FNext;
  QToolButton* FClose;  // its icon comes with the first showing
  QPushButton* FReplace;
  QPushButton* FReplaceFind;
  QPushButton* FReplaceAll;

  std::unique_ptr<TBoundaries> FBoundaries;
  std::unique_ptr<TTextSource> FSource;
  const void* FSourceBuffer = nullptr;
  TTextSearch FSearch;
  bool FPrepared = false;  // FSearch holds the field's text and options
  // Where searching as you type starts: the selection's start when the
  // user last placed it.
  size_t FOrigin = 0;
  bool FMovingCaret = false;  // the bar itself selects a match
  bool FReplacing = false;    // Replace All runs
  std::unique_ptr<TFindRun> FFind;
  TFindKind FFindKind = TFindKind::Next;
  std::unique_ptr<TCountRun> FCount;
  std::optional<std::pair<size_t, size_t>> FCurrent;  // the match selected
  bool FWrapped = false, FNotFound = false, FFailed = false;
  std::string FError;
  QString FMessage;  // after a replace
  QTimer FTimer;
  size_t FSliceBytes = 1u << 20;
  int FSliceMilliseconds = 8;
  // Matches starting in [FMarkedFrom, FMarkedTo), for the pieces a paint
  // asks for one after another.
  bool FMarksValid = false;
  size_t FMarkedFrom = 0, FMarkedTo = 0;
  std::vector<std::pair<size_t, size_t>> FMarks;
};

}  // namespace orvane
