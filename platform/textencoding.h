#pragma once
// Text as a Linux desktop writes it. A technician's editor saves UTF-8, mostly
// without a byte-order mark; the programs' own files and older ones are Latin-1.
// Text that starts with the mark, or that is valid UTF-8 and holds a byte above
// 127, is UTF-8: Latin-1 letters in Latin-1 bytes are almost never valid UTF-8.
// Anything else is Latin-1, which every byte is.
#include <QByteArray>
#include <QString>
#include <string_view>

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

enum class TTextEncoding { kLatin1, kUtf8 };

TTextEncoding EncodingOf(std::string_view bytes);
// bytes without a leading byte-order mark, as text of that encoding.
QString DecodeText(std::string_view bytes, TTextEncoding encoding);
// bytes decoded by the rule above.
QString DecodeText(std::string_view bytes);
// Latin-1 bytes as a file the programs write must hold them to read back as the
// same text: as they are, unless by chance they are valid UTF-8 ("\xC3\xA9", the
// two letters of mojibake); then as UTF-8 behind the byte-order mark.
QByteArray ReadBackAsWritten(const QByteArray& latin1);
// Whether a line holds text only: no control character but a tab or a form feed,
// and no DOS end-of-file mark. A file of random bytes holds some soon.
bool IsTextLine(std::string_view line);
// Whether bytes are text lines (line ends are text).
bool IsText(std::string_view bytes);
