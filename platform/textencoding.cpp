/*
 * Decides whether bytes are UTF-8 or Latin-1, decodes them accordingly, and tests whether bytes
 * are text. EncodingOf is the single rule: DecodeText without an encoding and ReadBackAsWritten
 * both call it, so what is decoded and what is written agree with how a file is read back.
 */
#include "platform/textencoding.h"

#include <QByteArrayView>
#include <algorithm>

namespace {

bool IsTextByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 || b == '\t' || b == '\f' || b == 0x1A;
}

}  // namespace

TTextEncoding EncodingOf(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) return TTextEncoding::kUtf8;
  // Pure ASCII reads the same either way and stays Latin-1; UTF-8 is chosen only when a byte above
  // 127 is present and the whole buffer is valid UTF-8.
  const bool beyondAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
  return beyondAscii && QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8()
             ? TTextEncoding::kUtf8
             : TTextEncoding::kLatin1;
}

QString DecodeText(std::string_view bytes, TTextEncoding encoding) {
  const auto size = static_cast<qsizetype>(bytes.size());
  return encoding == TTextEncoding::kUtf8 ? QString::fromUtf8(bytes.data(), size) : QString::fromLatin1(bytes.data(), size);
}

QString DecodeText(std::string_view bytes) {
  const TTextEncoding encoding = EncodingOf(bytes);
  // EncodingOf always gives UTF-8 for text that starts with the mark, so the mark's three bytes
  // are dropped before decoding.
  if (encoding == TTextEncoding::kUtf8 && bytes.starts_with(kUtf8ByteOrderMark))
    bytes.remove_prefix(kUtf8ByteOrderMark.size());
  return DecodeText(bytes, encoding);
}

QByteArray ReadBackAsWritten(const QByteArray& latin1) {
  if (EncodingOf(std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size()))) ==
      TTextEncoding::kLatin1)
    return latin1;
  // Latin-1 bytes C3 A9 would read back as one UTF-8 letter. Written instead as their two letters
  // in UTF-8 behind the mark, they make EncodingOf choose UTF-8 and decode them to the same two
  // letters.
  return QByteArray(kUtf8ByteOrderMark.data(), static_cast<qsizetype>(kUtf8ByteOrderMark.size())) +
         QString::fromLatin1(latin1).toUtf8();
}

bool IsTextLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsTextByte); }

bool IsText(std::string_view bytes) {
  // Unlike IsTextLine, CR and LF pass here, so a whole file can be tested together with its line
  // ends.
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return IsTextByte(c) || c == '\r' || c == '\n'; });
}
