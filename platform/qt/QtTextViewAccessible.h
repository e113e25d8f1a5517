#pragma once

// Internal to the Qt backend.

#include <QAccessibleWidget>

#include <utility>

namespace orvane {

class TQtTextView;

// What a screen reader sees of the text view: its text by character, word
// and line, the caret and the selection, where each character shows, and
// edits, all in character offsets of the whole document that the view keeps
// up to date as it is edited.
class TQtTextViewAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
 public:
  explicit TQtTextViewAccessible(TQtTextView* View);

  void* interface_cast(QAccessible::InterfaceType Type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text Type) const override;

  void selection(int SelectionIndex, int* StartOffset, int* EndOffset) const override;
  int selectionCount() const override;
  void addSelection(int StartOffset, int EndOffset) override;
  void removeSelection(int SelectionIndex) override;
  void setSelection(int SelectionIndex, int StartOffset, int EndOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int Position) override;
  QString text(int StartOffset, int EndOffset) const override;
  QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                           int* EndOffset) const override;
  QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                          int* EndOffset) const override;
  QString textAtOffset(int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset,
                       int* EndOffset) const override;
  int characterCount() const override;
  QRect characterRect(int Offset) const override;
  int offsetAtPoint(const QPoint& Point) const override;
  void scrollToSubstring(int StartIndex, int EndIndex) override;
  QString attributes(int Offset, int* StartOffset, int* EndOffset) const override;

  void deleteText(int StartOffset, int EndOffset) override;
  void insertText(int Offset, const QString& Text) override;
  void replaceText(int StartOffset, int EndOffset, const QString& Text) override;

 private:
  TQtTextView* View() const;
  size_t PosOf(int Offset) const;
  int OffsetOf(size_t Pos) const;
  // The stretch of the given kind at Pos, in bytes.
  std::pair<size_t, size_t> RangeAt(size_t Pos, QAccessible::TextBoundaryType Boundary) const;
  QString Answer(std::pair<size_t, size_t> Range, int* StartOffset, int* EndOffset) const;
};

// Makes Qt's accessibility find TQtTextViewAccessible for every text view.
void InstallTextViewAccessibility();

}  // namespace orvane
