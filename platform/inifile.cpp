#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/filereplace.h"
#include "platform/latin1.h"
#include "platform/textlines.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// A view, so that reading a file copies each key and value once.
QByteArrayView Trimmed(QByteArrayView text) {
  const char* begin = text.begin();
  const char* end = text.end();
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return QByteArrayView(begin, end);
}

// Case folding for Latin-1: ASCII letters and the accented capitals.
unsigned char Fold(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}

// A name held in the file against one asked for, whose characters beyond Latin-1
// stand for '?' as they would once written. Every lookup compares names so, and
// under the fuzzer's instrumentation an indexed walk over two names costs several
// traced comparisons for each character, where the library's walk costs none.
bool SameName(QByteArrayView held, QStringView asked) {
  return std::equal(held.begin(), held.end(), asked.begin(), asked.end(), [](char heldChar, QChar askedChar) {
    const auto x = static_cast<unsigned char>(heldChar);
    const char16_t u = askedChar.unicode();
    const auto y = static_cast<unsigned char>(u > 0xFF ? '?' : u);
    return x == y || Fold(x) == Fold(y);
  });
}

// Writes a text's Latin-1 bytes at out, '?' for what Latin-1 lacks, as toLatin1
// would, and returns their end: a line is built in place, not from a copy of each piece.
char* PutLatin1(char* out, QStringView text) {
  return QStringEncoder(QStringConverter::Latin1).appendToBuffer(out, text);
}
char* PutLatin1(char* out, QByteArrayView latin1) { return std::copy(latin1.begin(), latin1.end(), out); }

// UTF-8 text as Latin-1 lines; a line holding a character that Latin-1 lacks is
// left out, as the programs could neither use nor write it back.
QByteArray Utf8ToLatin1Lines(QByteArrayView utf8) {
  QByteArray latin1;
  ForEachTextLine(std::string_view(utf8.data(), static_cast<std::size_t>(utf8.size())), [&](std::string_view line) {
    if (const std::optional<std::string> text = ToLatin1(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())))) {
      latin1.append(text->data(), static_cast<qsizetype>(text->size()));
      latin1.append('\n');
    }
  });
  return latin1;
}

// The first line of a value, as a file gives it back once written.
template <class View>
View OneLine(View value) {
  for (qsizetype i = 0; i < value.size(); ++i)
    if (value[i] == u'\r' || value[i] == u'\n') return value.first(i);
  return value;
}

QStringView Trimmed(QStringView text) {
  while (!text.isEmpty() && IsBlank(text.front().unicode())) text = text.sliced(1);
  while (!text.isEmpty() && IsBlank(text.back().unicode())) text.chop(1);
  return text;
}

bool ParseInteger(QByteArrayView text, int& out) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-')) negative = text.at(i++) == '-';
  if (i >= text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text.at(i);
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

TMemIniFile::TMemIniFile(const QString& fileName) : fileName_(fileName) {
  if (!QFileInfo::exists(fileName)) return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    loadError_ = file.errorString();
    return;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    loadError_ = file.errorString();
    return;
  }
  SetBytes(bytes);
  onDisk_ = Bytes();
  existsOnDisk_ = true;
}

void TMemIniFile::SetBytes(const QByteArray& given) {
  lines_.clear();
  // A file saved as UTF-8 by an editor starts with a byte-order mark (more than
  // one, when each save added its own); none is part of the first line, which may
  // be a section header, and none is written back. The text behind them is UTF-8,
  // read into the Latin-1 that the programs keep.
  const QByteArrayView mark(kUtf8ByteOrderMark.data(), static_cast<qsizetype>(kUtf8ByteOrderMark.size()));
  qsizetype marks = 0;
  while (QByteArrayView(given).sliced(marks).startsWith(mark)) marks += mark.size();
  const QByteArray bytes = marks > 0 ? Utf8ToLatin1Lines(QByteArrayView(given).sliced(marks)) : given;
  const QByteArrayView all(bytes);
  qsizetype pos = 0;
  // Every line but the last ends at a line end of its own.
  const auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
  lines_.reserve(static_cast<std::size_t>(std::count_if(all.begin() + pos, all.end(), isLineEnd)) + 1);
  while (pos < all.size()) {
    const qsizetype end = std::find_if(all.begin() + pos, all.end(), isLineEnd) - all.begin();
    const QByteArrayView raw = all.sliced(pos, end - pos);
    pos = end;
    if (pos < all.size() && all[pos] == '\r') {
      ++pos;
      if (pos < all.size() && all[pos] == '\n') ++pos;
    } else if (pos < all.size()) {
      ++pos;
    }

    TLine line;
    line.text = bytes;
    line.at = raw.data() - all.data();
    line.size = raw.size();
    const auto place = [&](QByteArrayView part, qsizetype& at, qsizetype& size) {
      at = part.data() - all.data();
      size = part.size();
    };
    const QByteArrayView text = Trimmed(raw);
    if (text.size() >= 2 && text.startsWith('[') && text.endsWith(']')) {
      place(Trimmed(text.sliced(1, text.size() - 2)), line.keyAt, line.keySize);
      line.isHeader = true;
      lines_.push_back(std::move(line));
      continue;
    }
    const qsizetype eq = text.indexOf('=');
    if (!text.startsWith(';') && eq > 0) {
      const QByteArrayView key = Trimmed(text.first(eq));
      place(key, line.keyAt, line.keySize);
      place(Trimmed(text.sliced(eq + 1)), line.valueAt, line.valueSize);
      line.isKey = !key.isEmpty();
    }
    lines_.push_back(std::move(line));
  }
}

QByteArray TMemIniFile::Bytes() const {
  qsizetype size = 0;
  for (const auto& line : lines_) size += line.size + 2;
  QByteArray out;
  out.reserve(size);
  for (const auto& line : lines_) out.append(line.Raw()).append("\r\n", 2);
  return out;
}

template <class KeyText>
TMemIniFile::TLine TMemIniFile::TLine::KeyLine(KeyText key, QStringView value) {
  TLine line;
  line.text.resize(key.size() + 1 + value.size());
  char* const begin = line.text.data();
  char* const equals = PutLatin1(begin, key);
  *equals = '=';
  char* const valueBegin = equals + 1;
  const std::string_view written(valueBegin, static_cast<std::size_t>(PutLatin1(valueBegin, value) - valueBegin));
  line.keySize = equals - begin;
  line.valueAt = line.keySize + 1;
  line.valueSize = static_cast<qsizetype>(std::min(written.find_first_of("\r\n"), written.size()));
  line.size = line.valueAt + line.valueSize;
  line.text.truncate(line.size);
  line.isKey = true;
  return line;
}

TMemIniFile::TLines::const_iterator TMemIniFile::FindSection(QStringView name) const {
  return std::find_if(lines_.begin(), lines_.end(),
                      [&](const TLine& line) { return line.isHeader && SameName(line.Key(), name); });
}

TMemIniFile::TLines::const_iterator TMemIniFile::SectionEnd(TLines::const_iterator header) const {
  return std::find_if(header + 1, lines_.end(), [](const TLine& line) { return line.isHeader; });
}

const TMemIniFile::TLine* TMemIniFile::FindKey(QStringView section, QStringView ident) const {
  const auto header = FindSection(section);
  if (header == lines_.end()) return nullptr;
  const auto end = SectionEnd(header);
  const auto key =
      std::find_if(header + 1, end, [&](const TLine& line) { return line.isKey && SameName(line.Key(), ident); });
  return key == end ? nullptr : &*key;
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const {
  const TLine* line = FindKey(section, ident);
  return line ? QString::fromLatin1(line->Value()) : defaultValue;
}

QString TMemIniFile::ValueAsRead(const QString& value) {
  return QString::fromLatin1(ValueAsRead(QByteArrayView(value.toLatin1())));
}

QByteArrayView TMemIniFile::ValueAsRead(QByteArrayView latin1) { return Trimmed(OneLine(latin1)); }

// A restore compares every text of a backup's header so: making each text to
// compare would cost more than the comparison.
bool TMemIniFile::ReadsBackAs(QStringView value, QStringView held) {
  const QStringView read = Trimmed(OneLine(value));
  if (read.size() != held.size()) return false;
  for (qsizetype i = 0; i < read.size(); ++i) {
    const char16_t c = read[i].unicode();
    if ((c > 0xFF ? u'?' : c) != held[i].unicode()) return false;
  }
  return true;
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  auto header = lines_.begin() + (FindSection(section) - lines_.cbegin());
  if (header == lines_.end()) {
    if (!lines_.empty() && !Trimmed(lines_.back().Raw()).isEmpty()) lines_.push_back(TLine{});
    TLine added;
    added.size = section.size() + 2;
    added.text.resize(added.size);
    added.text[0] = '[';
    *PutLatin1(added.text.data() + 1, section) = ']';
    added.keyAt = 1;
    added.keySize = added.size - 2;
    added.isHeader = true;
    lines_.push_back(std::move(added));
    header = lines_.end() - 1;
  }
  const auto end = lines_.begin() + (SectionEnd(header) - lines_.cbegin());
  for (auto line = header + 1; line != end; ++line) {
    if (line->isKey && SameName(line->Key(), ident)) {
      *line = TLine::KeyLine(line->Key(), value);
      return;
    }
  }
  // New keys go after the section's last non-blank line, so the blank line that
  // separates it from the next section stays where it was.
  auto at = end;
  while (at != header + 1 && Trimmed((at - 1)->Raw()).isEmpty()) --at;
  lines_.insert(at, TLine::KeyLine(QStringView(ident), value));
}

int TMemIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const {
  const TLine* line = FindKey(section, ident);
  int value = 0;
  return line && ParseInteger(line->Value(), value) ? value : defaultValue;
}

void TMemIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
  WriteString(section, ident, QString::number(value));
}

bool TMemIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMemIniFile::ValueExists(const QString& section, const QString& ident) const {
  return FindKey(section, ident) != nullptr;
}

bool TMemIniFile::SectionExists(const QString& section) const { return FindSection(section) != lines_.end(); }

QStringList TMemIniFile::ReadSections() const {
  QStringList names;
  for (const auto& line : lines_)
    if (line.isHeader) names << QString::fromLatin1(line.Key());
  return names;
}

QStringList TMemIniFile::ReadSection(const QString& section) const {
  QStringList keys;
  const auto header = FindSection(section);
  if (header == lines_.end()) return keys;
  const auto end = SectionEnd(header);
  for (auto line = header + 1; line != end; ++line)
    if (line->isKey) keys << QString::fromLatin1(line->Key());
  return keys;
}

bool TMemIniFile::Modified() const { return !existsOnDisk_ || Bytes() != onDisk_; }

bool TMemIniFile::UpdateFile() {
  lastError_.clear();
  if (fileName_.isEmpty()) {
    lastError_ = QStringLiteral("no file name");
    return false;
  }
  if (!loadError_.isEmpty()) {
    lastError_ = loadError_;
    return false;
  }
  const QByteArray bytes = Bytes();
  if (!ReplaceFileContent(fileName_, bytes, lastError_)) return false;
  onDisk_ = bytes;
  existsOnDisk_ = true;
  return true;
}
