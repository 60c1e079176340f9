#pragma once
// The Latin-1 bytes that the programs' files and the link are made of.
#include <QString>
#include <optional>
#include <string>

// text as Latin-1 bytes; nothing when it holds a character that Latin-1 lacks
// (a character beyond the basic plane is two surrogates, each beyond Latin-1).
inline std::optional<std::string> ToLatin1(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0xff) return std::nullopt;
  return text.toLatin1().toStdString();
}
