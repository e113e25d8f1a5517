#pragma once

// Internal to the Qt backend.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TextBuffer.h"

// A plain-text editor over a TTextBuffer that it does not own, so that a
// document is held once however large it is. It lays out and paints only the
// lines on screen, and of a long line only the part on screen: opening a
// file costs no layout of its text. Characters sit in cells of a fixed-pitch
// font (a wide character takes two, a tab runs to the next multiple of
// eight); control characters and NUL show in caret notation (^@), unaltered
// in the text.
class TQtTextView : public QAbstractScrollArea {
 public:
  explicit TQtTextView(QWidget* Parent = nullptr);
  ~TQtTextView() override;

  TTextBuffer* Buffer() const { return FBuffer; }
  void SetBuffer(TTextBuffer* Value);
  // The buffer's whole text was replaced by the program: back to its top,
  // with nothing to undo.
  void BufferReset();
  // Runs after every edit by the user, undo and redo included.
  std::function<void()> OnEdited;

  // Tab moves the focus on (as in a dialog) instead of inserting a tab.
  bool TabChangesFocus() const { return FTabChangesFocus; }
  void SetTabChangesFocus(bool Value) { FTabChangesFocus = Value; }

  std::string Text() const;
  size_t CaretPosition() const { return FCaret; }
  void SetCaretPosition(size_t Pos, bool KeepAnchor = false);
  size_t SelectionStart() const { return std::min(FCaret, FAnchor); }
  size_t SelectionEnd() const { return std::max(FCaret, FAnchor); }
  std::string SelectedText() const;
  void SelectAll();

  // The editing commands, as the user gives them.
  void InsertText(std::string_view Value);
  void Undo();
  void Redo();
  bool CanUndo() const { return FUndoCount > 0; }
  bool CanRedo() const { return FUndoCount < FSteps.size(); }
  void Cut();
  void Copy() const;
  void Paste();

  size_t FirstVisibleLine() const;
  // How many lines painting has laid out so far: a paint should cost a
  // screenful, whatever the size of the text.
  uint64_t LaidOutLines() const { return FLaidOutLines; }

  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

 protected:
  bool event(QEvent* Event) override;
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
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void timerEvent(QTimerEvent* Event) override;

 private:
  // One undoable edit: at Pos, Removed was replaced by Inserted. Removed
  // keeps the breaks of the lines it ended, so that an undo gives back the
  // file's bytes; Inserted was typed or pasted, and a redo types it again.
  struct TStep {
    size_t Pos;
    TTextSpan Removed;
    std::string Inserted;
    size_t CaretBefore, AnchorBefore;
    bool Typing;
  };

  bool HandleEditKey(QKeyEvent* Event);
  bool HandleMoveKey(QKeyEvent* Event);
  bool IsEditorShortcut(QKeyEvent* Event) const;
  void Edit(size_t Pos, size_t Length, std::string_view Value, bool Typing);
  void ApplyUndoStep(const TStep& Step, bool Forward);
  void ReplaceSelection(std::string_view Value, bool Typing);
  void DeleteOrSelection(size_t From, size_t To);
  void MoveCaret(size_t Pos, bool KeepAnchor, bool KeepGoal = false);
  void EditDone();

  // Character cells: columns from a line's start, positions from columns.
  char32_t Decode(size_t& Pos) const;
  int Cells(char32_t C, int64_t Column) const;
  int64_t ColumnOf(size_t Pos) const;
  size_t PosOfColumn(size_t Line, int64_t Column) const;
  size_t NextPos(size_t Pos) const;
  size_t PreviousPos(size_t Pos) const;
  size_t WordEdge(size_t Pos, bool Forward) const;
  size_t PosAt(QPoint Point) const;

  void UpdateMetrics();
  void UpdateScrollBars();
  int VisibleRows() const;
  void EnsureCaretVisible();
  QRect CaretRect() const;
  void RestartBlink();
  void PaintLine(QPainter& Painter, size_t Line, int Top, int64_t FirstColumn, int64_t LastColumn);

  TTextBuffer* FBuffer = nullptr;
  size_t FCaret = 0, FAnchor = 0;
  int64_t FGoalColumn = -1;  // the column Up and Down keep to, -1 for none
  bool FTabChangesFocus = false;
  bool FDragging = false;
  bool FCaretShown = true;
  bool FMergeTyping = false;
  std::vector<TStep> FSteps;
  size_t FUndoCount = 0;  // FSteps[0, FUndoCount) are done, the rest undone
  QFont FTextFont;
  qreal FCellWidth = 8;
  int FLineHeight = 16, FAscent = 12;
  int64_t FWidestColumn = 0;  // the widest line seen, in cells
  mutable std::unordered_map<char32_t, int> FWideCells;
  QBasicTimer FBlink;
  uint64_t FLaidOutLines = 0;
};
