#pragma once

// Internal to the Qt backend. Qt Core only.

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// The document's text on its way to Qt and back. The document is bytes,
// meant as UTF-8 but kept as they are; what is no UTF-8 shows as U+FFFD.
// Interface text (captions, messages) goes through InterfaceToQString.

// A document's bytes as UTF-16, each byte that is no UTF-8 as U+FFFD, as the
// view shows them and counts them in character offsets.
QString DocumentToQString(std::string_view Bytes);
// As a screen reader is given the text, in its events as in its reads: a
// NUL as its picture (U+2400), since readers take strings that end at one;
// one for one, so that offsets stay those of DocumentToQString.
QString DocumentToReaderText(std::string_view Bytes);
// How many UTF-16 units DocumentToQString makes of Bytes.
size_t Utf16Length(std::string_view Bytes);
// Text from the clipboard or an input method, with its line breaks as the
// buffer holds them.
std::string ToBufferText(QString Text);

}  // namespace orvane
