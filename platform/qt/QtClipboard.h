#pragma once

// Internal to the Qt backend.

#include <QClipboard>

#include <functional>
#include <string>

namespace orvane {

// The clipboard and the primary selection as the text view uses them. Text
// this program puts there is kept as the buffer's UTF-8: setText would keep
// a UTF-16 copy for as long as the clipboard is ours, with the copy made to
// get there three times a large selection. The QString a paste needs is
// made when one asks. Text from another program comes with its line breaks
// made the buffer's.
class TQtClipboard {
 public:
  // A copy: the text as it is now.
  static void Copy(std::string Text);
  // The primary selection, which is the selection as it stands when someone
  // pastes it; nothing is copied until then.
  static void OfferSelection(std::function<std::string()> Source);
  // This program's own copy on the clipboard, where it is kept, so that a
  // large paste needs no second copy; null when the clipboard holds anything
  // else.
  static const std::string* OurCopy();
  // The text of the clipboard or the primary selection as the buffer holds
  // it.
  static std::string Text(QClipboard::Mode Mode);
  // Whether the clipboard has text to paste.
  static bool HasText();
};

}  // namespace orvane
