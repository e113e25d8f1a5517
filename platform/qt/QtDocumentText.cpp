/*
 * Decodes document bytes to UTF-16 for Qt and turns incoming text's line breaks into "\n"; the
 * length count must decode exactly as the conversion does, or offsets drift.
 */
#include "QtDocumentText.h"

#include "Utf8.h"

namespace orvane {

QString DocumentToQString(std::string_view Bytes) {
  QString Text;
  // Enough room, since no sequence yields more units than bytes: four bytes make at most two.
  Text.reserve(static_cast<qsizetype>(Bytes.size()));
  size_t Pos = 0;
  while (Pos < Bytes.size()) {
    const char32_t C = DecodeUtf8(Bytes, Pos);
    if (C > 0xFFFF) {
      Text += QChar(QChar::highSurrogate(C));
      Text += QChar(QChar::lowSurrogate(C));
    } else {
      Text += QChar(static_cast<char16_t>(C));
    }
  }
  return Text;
}

QString DocumentToReaderText(std::string_view Bytes) {
  QString Text = DocumentToQString(Bytes);
  Text.replace(QChar(u'\0'), QChar(u'\u2400'));
  return Text;
}

size_t Utf16Length(std::string_view Bytes) {
  size_t Units = 0, Pos = 0;
  while (Pos < Bytes.size()) {
    if (static_cast<unsigned char>(Bytes[Pos]) < 0x80) {
      ++Pos;
      ++Units;
    } else {
      // F0 9F 98 80 is U+1F600, a surrogate pair, so it adds 2.
      Units += DecodeUtf8(Bytes, Pos) > 0xFFFF ? 2 : 1;
    }
  }
  return Units;
}

std::string ToBufferText(QString Text) {
  // Pairs go first, or "a\r\nb" would end up with two breaks.
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  Text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return Text.toStdString();
}

}  // namespace orvane
