#pragma once

// Internal to the Qt backend.

class QWidget;

namespace orvane {

class TQtTextView;

// Asks for a line number in a small modal dialog over Parent (its object
// name "goToLineDialog", the number field's "lineNumber"), the caret's line
// offered, and moves the caret to the start of the line chosen, scrolled
// into view. Whether it moved: false when cancelled or without a text.
bool GoToLine(TQtTextView& View, QWidget* Parent);

}  // namespace orvane
