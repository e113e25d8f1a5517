#include "QtClipboard.h"

#include <QGuiApplication>
#include <QMimeData>

#include <utility>

#include "QtDocumentText.h"
#include "QtPeers.h"

namespace orvane {

namespace {

// Text this program puts on the clipboard, as the buffer's UTF-8.
class TClipboardText final : public QMimeData {
 public:
  explicit TClipboardText(std::string Text) : FText(std::move(Text)) {}
  explicit TClipboardText(std::function<std::string()> Source) : FSource(std::move(Source)) {}

  // The text without a copy, where it is kept.
  const std::string* Kept() const { return FSource ? nullptr : &FText; }
  std::string Text() const { return FSource ? FSource() : FText; }

  QStringList formats() const override { return {TextPlain()}; }
  bool hasFormat(const QString& Type) const override { return Type == TextPlain(); }

 protected:
  // Asked from Qt's own handling of another program's paste.
  QVariant retrieveData(const QString& Type, QMetaType Kind) const override {
    QVariant Result;
    if (Type != TextPlain()) return Result;
    DispatchFromQt([&] {
      std::string Made;
      const std::string& Text = FSource ? (Made = FSource()) : FText;
      const auto Size = static_cast<qsizetype>(Text.size());
      if (Kind.id() == QMetaType::QByteArray)
        Result = QByteArray(Text.data(), Size);
      else
        Result = QString::fromUtf8(Text.data(), Size);
    });
    return Result;
  }

 private:
  static QString TextPlain() { return QStringLiteral("text/plain"); }
  std::string FText;
  std::function<std::string()> FSource;
};

// This program's own text, where that is what the clipboard holds.
const TClipboardText* OurClipboardText(QClipboard::Mode Mode) {
  return dynamic_cast<const TClipboardText*>(QGuiApplication::clipboard()->mimeData(Mode));
}

}  // namespace

void TQtClipboard::Copy(std::string Text) {
  QGuiApplication::clipboard()->setMimeData(new TClipboardText(std::move(Text)));
}

void TQtClipboard::OfferSelection(std::function<std::string()> Source) {
  QGuiApplication::clipboard()->setMimeData(new TClipboardText(std::move(Source)), QClipboard::Selection);
}

const std::string* TQtClipboard::OurCopy() {
  const TClipboardText* Ours = OurClipboardText(QClipboard::Clipboard);
  return Ours ? Ours->Kept() : nullptr;
}

// This program's own as it is, another's with its line breaks made the
// buffer's.
std::string TQtClipboard::Text(QClipboard::Mode Mode) {
  if (const TClipboardText* Ours = OurClipboardText(Mode)) return Ours->Text();
  return ToBufferText(QGuiApplication::clipboard()->text(Mode));
}

bool TQtClipboard::HasText() {
  const QMimeData* Clip = QGuiApplication::clipboard()->mimeData();
  if (const auto* Ours = dynamic_cast<const TClipboardText*>(Clip)) return !Ours->Kept() || !Ours->Kept()->empty();
  return Clip && Clip->hasText() && !Clip->text().isEmpty();
}

}  // namespace orvane
