/*
 * Reads, splits and writes the programs' line files. SplitTextLines picks the encoding once for
 * the whole buffer. Latin-1 lines are taken as they are, while UTF-8 lines are decoded and
 * narrowed to Latin-1 one by one, and the first line that cannot be narrowed stops the split with
 * its number and setting. ReadTextLines turns that exception into a message naming the file.
 * WriteTextLines joins the lines with CR LF and replaces the file with the result of
 * ReadBackAsWritten.
 */
#include "platform/textlines.h"

#include <QFile>

#include "platform/filereplace.h"
#include "platform/latin1.h"

namespace {

// "PST1" of PST1,"Весы": the mnemonic and its index, as the settings pages name a setting.
QString SettingOf(std::string_view line) {
  constexpr std::size_t kLongest = 16;
  // The setting ends at the first comma or quote, and after 16 bytes when neither comes sooner:
  // for PST1,"x" it is "PST1". A cut inside a UTF-8 character decodes to a replacement character.
  const std::string_view setting = line.substr(0, std::min(line.find_first_of(",\""), kLongest));
  return QString::fromUtf8(setting.data(), static_cast<qsizetype>(setting.size())).trimmed();
}

}  // namespace

ELineBeyondLatin1::ELineBeyondLatin1(std::size_t lineNumber, const QString& setting)
    : std::runtime_error(QStringLiteral("Line %1 (%2) holds a character that the indicator cannot take.")
                             .arg(lineNumber)
                             .arg(setting)
                             .toStdString()),
      LineNumber(lineNumber),
      Setting(setting) {}

std::vector<std::string> SplitTextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string_view text(bytes);
  // Latin-1 bytes are already what the indicator takes, so each line is copied unchanged.
  if (EncodingOf(text) == TTextEncoding::kLatin1) {
    ForEachTextLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
  }
  // Left in place, the mark would decode into the first line as U+FEFF, which Latin-1 lacks, and
  // that line would be refused.
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  ForEachTextLine(text, [&lines](std::string_view line) {
    std::optional<std::string> latin1 = ToLatin1(DecodeText(line, TTextEncoding::kUtf8));
    // Every earlier line has been pushed, so lines.size() + 1 is the number of this line counted
    // from 1.
    if (!latin1) throw ELineBeyondLatin1(lines.size() + 1, SettingOf(line));
    lines.push_back(std::move(*latin1));
  });
  return lines;
}

std::vector<std::string> ReadTextLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()).toStdString());
  const QByteArray bytes = file.readAll();
  // readAll reports no failure of its own, so the device's error is checked after it.
  if (file.error() != QFileDevice::NoError)
    throw std::runtime_error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()).toStdString());
  try {
    return SplitTextLines(bytes.toStdString());
  } catch (const ELineBeyondLatin1& line) {
    throw std::runtime_error(
        QStringLiteral("Line %1 of \"%2\" (%3) holds a character that the indicator cannot take: nothing was loaded.")
            .arg(line.LineNumber)
            .arg(path, line.Setting)
            .toStdString());
  }
}

void WriteTextLines(const QString& path, const std::vector<std::string>& lines) {
  std::size_t size = 0;
  // Each line takes two more bytes for its CR LF, so one reservation holds the whole file.
  for (const std::string& line : lines) size += line.size() + 2;
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(size));
  for (const std::string& line : lines) {
    bytes.append(line.data(), static_cast<qsizetype>(line.size()));
    bytes.append("\r\n", 2);
  }
  QString error;
  if (!ReplaceFileContent(path, ReadBackAsWritten(bytes), error))
    throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, error).toStdString());
}
