#include "platform/textlines.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

#include "platform/latin1.h"

std::vector<std::string> SplitTextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string_view text(bytes);
  if (!text.starts_with(kUtf8ByteOrderMark)) {
    ForEachTextLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
  }
  // An editor that saves as UTF-8 puts a byte-order mark first: the text is UTF-8,
  // brought to the Latin-1 the settings are kept in.
  text.remove_prefix(kUtf8ByteOrderMark.size());
  ForEachTextLine(text, [&lines](std::string_view line) {
    const QString decoded = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    if (std::optional<std::string> latin1 = ToLatin1(decoded)) lines.push_back(std::move(*latin1));
  });
  return lines;
}

std::vector<std::string> ReadTextLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()).toStdString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw std::runtime_error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()).toStdString());
  return SplitTextLines(bytes.toStdString());
}

void WriteTextLines(const QString& path, const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(size));
  for (const std::string& line : lines) {
    bytes.append(line.data(), static_cast<qsizetype>(line.size()));
    bytes.append("\r\n", 2);
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error(
        QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()).toStdString());
}
