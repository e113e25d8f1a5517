#pragma once

// Internal to the Qt backend.

#include <QBasicTimer>
#include <QCoreApplication>
#include <QWidget>

#include <cstddef>
#include <optional>

#include "QtFindBar.h"
#include "QtTextView.h"

class QLabel;

namespace orvane {

// The exact number of grapheme clusters (the characters a user counts) in
// [From, To) of the view's text, both ends between clusters, counted a
// slice at a time: a column far into a line of megabytes, or the size of a
// selection of gigabytes, never holds up the window. Plain ASCII counts a
// byte a character; other text goes through Qt's boundary finder, in
// windows cut where the model itself finds a boundary.
class TQtGraphemeCount {
 public:
  TQtGraphemeCount() = default;
  TQtGraphemeCount(const TQtEditModel& Model, size_t From, size_t To) : FModel(&Model), FPos(From), FTo(To) {}
  // Counts on over about Budget bytes; true when done.
  bool Step(size_t Budget);
  bool Done() const { return FPos >= FTo; }
  // Where it got to, between two clusters: Count() clusters lie before it.
  size_t Pos() const { return FPos; }
  size_t Count() const { return FCount; }

 private:
  const TQtEditModel* FModel = nullptr;
  size_t FPos = 0, FTo = 0, FCount = 0;
};

// A memo as the user sees it: the text view, with a find bar and a status
// bar under it when they are shown.
class TQtEditorPane : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(orvane::TQtEditorPane)

 public:
  explicit TQtEditorPane(QWidget* Parent = nullptr);

  TQtTextView& View() const { return *FView; }
  TQtFindBar& FindBar() const { return *FFindBar; }
  // Ctrl+G: asks for a line and goes there.
  void GoToLine();
  QWidget* StatusBar() const { return FStatus; }
  void SetStatusBarVisible(bool Value);
  // The document's encoding and line breaks as the file had them.
  void SetFormat(const QString& Encoding, const QString& LineBreaks);
  // The status bar's text, as a test or a screen reader reads it.
  QString StatusText() const;

  // Call after every edit, with the first position it changed, and after
  // every replacement of the whole text (From 0).
  void TextChanged(size_t From = 0);

 protected:
  void timerEvent(QTimerEvent* Event) override;
  // The find keys where no menu of the window took them, and Escape in the
  // text closing the find bar: what the view leaves comes here.
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void CaretMoved();
  void ViewChanged();
  void StartCounts();
  void ShowPosition();

  TQtTextView* FView;
  TQtFindBar* FFindBar;
  QWidget* FStatus;
  QLabel* FPosition;
  QLabel* FSelection;
  QLabel* FEncoding;
  QLabel* FBreaks;
  QLabel* FWrap;
  QLabel* FMode;
  QLabel* FZoom;
  // The column: counted from the line's start, or from the last column
  // known in the same line, whichever is nearer.
  struct TKnownColumn {
    size_t Line = 0, Pos = 0, Column = 0;
  };
  std::optional<TKnownColumn> FKnown;
  TQtGraphemeCount FColumnCount, FSelectionCount;
  size_t FColumnLine = 0, FColumnFrom = 0, FColumnTo = 0;
  bool FColumnBackwards = false;  // the count runs from the caret up to the known column
  size_t FColumnBase = 0;         // the column counting starts from
  std::optional<size_t> FColumn, FSelected;
  QBasicTimer FCounting;
};

}  // namespace orvane
