#pragma once

// Internal to the Qt backend.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QtEditModel.h"
#include "QtLineLayouts.h"
#include "QtRows.h"
#include "QtTextOffsets.h"

class QMenu;

namespace orvane {

class TTextBuffer;

// A plain-text editor over a TTextBuffer that it does not own, so that a
// document is held once however large it is. Each line on screen is laid
// out by Qt's text engine (shaping, both directions, clusters, fallback
// fonts) and cached until it changes; of a long line only the pieces on
// screen are laid out. Control characters show as their Unicode pictures,
// unaltered in the text. Editing lives in the model, where rows begin and
// end in TQtRows, the clipboard in TQtClipboard; this class keeps drawing,
// events, scrolling and the layouts.
class TQtTextView : public QAbstractScrollArea {
  // Its texts under its own name in the catalog, as lupdate lists them:
  // without moc, tr() would look them up under QAbstractScrollArea.
  Q_DECLARE_TR_FUNCTIONS(orvane::TQtTextView)

 public:
  explicit TQtTextView(QWidget* Parent = nullptr);
  ~TQtTextView() override;

  TTextBuffer* Buffer() const { return FModel.Buffer(); }
  void SetBuffer(TTextBuffer* Value);
  // The buffer's whole text was replaced by the program: back to its top,
  // with nothing to undo.
  void BufferReset();
  // Runs after every edit by the user, undo and redo included.
  std::function<void()> OnEdited;
  // During OnEdited: the first position the edit changed; the text before
  // it is as it was.
  size_t EditedFrom() const { return FEditedFrom; }
  // Runs whenever the caret or the selection moved, by an edit or not.
  std::function<void()> OnCaretMoved;
  // Found text to mark (a find bar's matches), asked for as each piece of a
  // line is painted: the ranges that overlap [From, To), in order.
  using THighlights = std::vector<std::pair<size_t, size_t>>;
  std::function<void(size_t From, size_t To, THighlights& Out)> OnHighlights;
  // What OnHighlights gives changed: paint it again.
  void HighlightsChanged();

  const TQtEditModel& Model() const { return FModel; }
  std::string Text() const;
  size_t CaretPosition() const { return FModel.Caret(); }
  void SetCaretPosition(size_t Pos, bool KeepAnchor = false);
  size_t SelectionStart() const { return FModel.SelectionStart(); }
  size_t SelectionEnd() const { return FModel.SelectionEnd(); }
  std::string SelectedText() const { return FModel.SelectedText(); }
  void SelectAll();

  // The editing commands, as the user gives them.
  void InsertText(std::string_view Value);
  void Undo();
  void Redo();
  bool CanUndo() const { return FModel.CanUndo(); }
  bool CanRedo() const { return FModel.CanRedo(); }
  // The text as it is now is the saved one; no text of the undo history is.
  void MarkSaved() { FModel.MarkSaved(); }
  void ForgetSavePoint() { FModel.ForgetSavePoint(); }
  void Cut();
  void Copy() const;
  void Paste();
  void DeleteSelection();

  // Lines wrap at the view's width (the default) or run on to the right.
  bool WrapLines() const { return FWrap; }
  void SetWrapLines(bool Value);

  // Insert toggles it: a typed character then takes the place of the one
  // at the caret (a whole grapheme cluster), not at a line's end.
  bool Overwrite() const { return FOverwrite; }
  void SetOverwrite(bool Value);

  // The text's size in steps from the font the view inherits, for this run
  // only: Ctrl+wheel, Ctrl++, Ctrl+- and Ctrl+0 where no menu takes them.
  int Zoom() const { return FZoom; }
  void SetZoom(int Steps);
  void ZoomIn() { SetZoom(FZoom + 1); }
  void ZoomOut() { SetZoom(FZoom - 1); }
  void ResetZoom() { SetZoom(0); }
  // The point size (or, for a font set in pixels, pixel size) at a zoom.
  static constexpr int MinZoom = -8, MaxZoom = 24;
  // Runs when wrapping, overwrite mode or the zoom changed.
  std::function<void()> OnViewChanged;

  // The right-click menu, as it would show now.
  std::unique_ptr<QMenu> CreateContextMenu();

  size_t FirstVisibleLine() const { return FTop.Line; }
  // How many layouts painting has made so far: a paint should cost a
  // screenful, whatever the size of the text.
  uint64_t LaidOutLines() const { return FLayouts.LayoutsMade(); }
  // Wrapped, the rows of a very long line on screen start from estimates
  // until the exact row starts are found from the line's start on, a few
  // layouts at a time in idle moments; then they settle where a layout of
  // the whole line puts them, the caret's text (or the top row's) staying
  // where it shows. Whether the rows on screen have settled.
  bool RowsSettled();
  // The caret, on the viewport; empty when off screen.
  QRect CaretRect() const { return FCaretRect; }
  // The tab stop, in pixels.
  qreal TabStop() const { return FLayouts.TabStop(); }

  // For the accessibility interface: character offsets, where a character
  // shows, what is under a point of the viewport, edits as the user's.
  const TQtTextOffsets& Offsets() const { return FOffsets; }
  QRect CharacterRect(size_t Pos);
  size_t PositionAt(QPoint Point) { return Buffer() ? PosAt(Point) : 0; }
  void SelectRange(size_t Anchor, size_t Caret);
  void ReplaceRange(size_t From, size_t To, std::string_view Value);
  // Runs Command on the editing model as an edit of the user's (a find
  // bar's Replace All), which says whether it changed the text; the view
  // then follows as after any edit.
  void RunEdit(const std::function<bool(TQtEditModel&)>& Command) { EditDone(Command(FModel)); }

  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

 protected:
  bool event(QEvent* Event) override;
  bool focusNextPrevChild(bool Next) override;
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void scrollContentsBy(int Dx, int Dy) override;
  void changeEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void inputMethodEvent(QInputMethodEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void timerEvent(QTimerEvent* Event) override;

 private:
  bool HandleEditKey(QKeyEvent* Event);
  bool HandleViewKey(QKeyEvent* Event);
  // Typed text, over the grapheme at the caret in overwrite mode.
  void Type(std::string_view Value);
  bool HandleMoveKey(QKeyEvent* Event);
  // Whether Line reads right to left, by its first strong character.
  bool LineIsRightToLeft(size_t Line);
  bool IsEditorShortcut(QKeyEvent* Event) const;
  void TextChanged(size_t Pos, std::string_view Removed, size_t Inserted);
  void EditDone(bool Changed);
  void MoveCaret(size_t Pos, bool KeepAnchor, bool KeepGoal = false);
  void MoveByRows(int Rows, bool KeepAnchor);

  size_t PosAt(QPoint Point);
  std::optional<int> RowY(const TQtRow& Row);
  int VisibleRows() const;
  qreal TextLeft() const;

  void UpdateScrollBars();
  // With wrapping, the vertical scroll bar counts each line as a share of
  // its range and places a row by the bytes before it in its line, so that
  // it shows where the view is inside a long line without laying it out.
  int UnitsPerLine() const;
  int ValueOfRow(const TQtRow& Row);
  int TopValue();
  TQtRow RowOfValue(int Value);
  // The first row shown when the last row is at the bottom.
  TQtRow LastTop();
  void ScrollBarAction(int Action);
  void EnsureCaretVisible();
  void UpdateCaretRect();
  void RestartBlink();
  // Tells the input method and, when one listens, assistive technology
  // where the caret went.
  void NotifyCaret();
  void PaintPiece(QPainter& Painter, const TQtLaidPiece& Laid, QPointF At, const QRect& Clip);
  void PaintBoxes(QPainter& Painter, const TQtLaidPiece& Laid, QPointF At, const QRect& Clip);
  // A drag from a double or a triple click selects whole words or lines.
  enum class TClickUnit { Character, Word, Line };
  std::pair<size_t, size_t> UnitAt(size_t Pos) const;
  void DragTo(QPoint Point);
  void UpdateAutoScroll();
  void SettleRows();

  TQtEditModel FModel;
  TQtLineLayouts FLayouts{FModel};
  TQtRows FRows{FLayouts, FModel};
  TQtTextOffsets FOffsets;
  TQtRow FTop;
  TQtRow FLastTop;                // as of the last update of the scroll bars
  size_t FEditedFrom = SIZE_MAX;  // see EditedFrom
  bool FWrap = true;
  qreal FGoalX = -1;  // the x Up and Down keep to, -1 for none
  qreal FWidest = 0;  // the widest line laid out, without wrapping
  QRect FCaretRect;
  int FPreeditCursor = 0;
  bool FDragging = false;
  TClickUnit FClickUnit = TClickUnit::Character;
  std::pair<size_t, size_t> FClickedUnit;  // the word or line clicked
  QPoint FDragPoint;                       // where the pointer last was
  QBasicTimer FAutoScroll;                 // while it is past an edge
  QBasicTimer FSettle;                     // while rows on screen are estimates
  QElapsedTimer FLastKey;                  // since the last key typed
  TQtRow FBottom;                          // the last row painted
  QBasicTimer FTripleClick;                // while a third click counts
  QPoint FTriplePoint;
  bool FCaretShown = true;
  QBasicTimer FBlink;
  THighlights FHighlights;  // reused from piece to piece
  bool FOverwrite = false;
  int FZoom = 0;
  int FWheelZoom = 0;  // the part of a wheel step turned so far
};

}  // namespace orvane
