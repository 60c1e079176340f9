#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/filereplace.h"
#include "platform/textencoding.h"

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

bool IsAscii(QByteArrayView text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}
bool IsAscii(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// A name held in a Latin-1 file against one asked for, whose characters beyond
// Latin-1 stand for '?' as they would once written. Every lookup compares names
// so, and under the fuzzer's instrumentation an indexed walk over two names costs
// several traced comparisons for each character, where the library's walk costs none.
bool SameLatin1Name(QByteArrayView held, QStringView asked) {
  return std::equal(held.begin(), held.end(), asked.begin(), asked.end(), [](char heldChar, QChar askedChar) {
    const auto x = static_cast<unsigned char>(heldChar);
    const char16_t u = askedChar.unicode();
    const auto y = static_cast<unsigned char>(u > 0xFF ? '?' : u);
    return x == y || Fold(x) == Fold(y);
  });
}

// The program asks for its names in ASCII, which reads the same in both encodings.
bool SameName(QByteArrayView held, QStringView asked, TTextEncoding encoding) {
  if (encoding == TTextEncoding::kLatin1 || (IsAscii(held) && IsAscii(asked))) return SameLatin1Name(held, asked);
  return QString::fromUtf8(held).compare(asked, Qt::CaseInsensitive) == 0;
}

QStringConverter::Encoding ConverterOf(TTextEncoding encoding) {
  return encoding == TTextEncoding::kUtf8 ? QStringConverter::Utf8 : QStringConverter::Latin1;
}

// Writes a text's bytes at out, in Latin-1 '?' for what Latin-1 lacks, as toLatin1
// would, and returns their end: a line is built in place, not from a copy of each piece.
char* PutText(char* out, QStringView text, TTextEncoding encoding) {
  return QStringEncoder(ConverterOf(encoding)).appendToBuffer(out, text);
}
char* PutText(char* out, QByteArrayView bytes, TTextEncoding) { return std::copy(bytes.begin(), bytes.end(), out); }
// The most bytes PutText writes for text.
qsizetype SpaceFor(QStringView text, TTextEncoding encoding) {
  return QStringEncoder(ConverterOf(encoding)).requiredSpace(text.size());
}
qsizetype SpaceFor(QByteArrayView bytes, TTextEncoding) { return bytes.size(); }

QString Decoded(QByteArrayView bytes, TTextEncoding encoding) {
  return DecodeText(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())), encoding);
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
  loadError_.clear();
  const std::string_view givenText(given.constData(), static_cast<std::size_t>(given.size()));
  isText_ = ::IsText(givenText);
  // The lines are kept in the file's own encoding, so that every line not written
  // to goes back as it came. A file saved as UTF-8 by an editor may start with a
  // byte-order mark (more than one, when each save added its own); none is part of
  // the first line, which may be a section header, and one is written back.
  encoding_ = EncodingOf(givenText);
  const QByteArrayView mark(kUtf8ByteOrderMark.data(), static_cast<qsizetype>(kUtf8ByteOrderMark.size()));
  qsizetype marks = 0;
  while (QByteArrayView(given).sliced(marks).startsWith(mark)) marks += mark.size();
  byteOrderMark_ = marks > 0;
  const QByteArray bytes = marks > 0 ? given.sliced(marks) : given;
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
  qsizetype size = byteOrderMark_ ? static_cast<qsizetype>(kUtf8ByteOrderMark.size()) : 0;
  for (const auto& line : lines_) size += line.size + 2;
  QByteArray out;
  out.reserve(size);
  if (byteOrderMark_) out.append(kUtf8ByteOrderMark.data(), static_cast<qsizetype>(kUtf8ByteOrderMark.size()));
  for (const auto& line : lines_) out.append(line.Raw()).append("\r\n", 2);
  return encoding_ == TTextEncoding::kLatin1 ? ReadBackAsWritten(out) : out;
}

template <class KeyText>
TMemIniFile::TLine TMemIniFile::TLine::KeyLine(KeyText key, QStringView value, TTextEncoding encoding) {
  TLine line;
  line.text.resize(SpaceFor(key, encoding) + 1 + SpaceFor(value, encoding));
  char* const begin = line.text.data();
  char* const equals = PutText(begin, key, encoding);
  *equals = '=';
  char* const valueBegin = equals + 1;
  const std::string_view written(valueBegin,
                                 static_cast<std::size_t>(PutText(valueBegin, value, encoding) - valueBegin));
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
                      [&](const TLine& line) { return line.isHeader && SameName(line.Key(), name, encoding_); });
}

TMemIniFile::TLines::const_iterator TMemIniFile::SectionEnd(TLines::const_iterator header) const {
  return std::find_if(header + 1, lines_.end(), [](const TLine& line) { return line.isHeader; });
}

const TMemIniFile::TLine* TMemIniFile::FindKey(QStringView section, QStringView ident) const {
  const auto header = FindSection(section);
  if (header == lines_.end()) return nullptr;
  const auto end = SectionEnd(header);
  const auto key =
      std::find_if(header + 1, end, [&](const TLine& line) { return line.isKey && SameName(line.Key(), ident, encoding_); });
  return key == end ? nullptr : &*key;
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const {
  const TLine* line = FindKey(section, ident);
  return line ? Decoded(line->Value(), encoding_) : defaultValue;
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
    added.text.resize(SpaceFor(section, encoding_) + 2);
    char* const close = PutText(added.text.data() + 1, section, encoding_);
    added.text[0] = '[';
    *close = ']';
    added.size = close + 1 - added.text.data();
    added.text.truncate(added.size);
    added.keyAt = 1;
    added.keySize = added.size - 2;
    added.isHeader = true;
    lines_.push_back(std::move(added));
    header = lines_.end() - 1;
  }
  const auto end = lines_.begin() + (SectionEnd(header) - lines_.cbegin());
  for (auto line = header + 1; line != end; ++line) {
    if (line->isKey && SameName(line->Key(), ident, encoding_)) {
      *line = TLine::KeyLine(line->Key(), value, encoding_);
      return;
    }
  }
  // New keys go after the section's last non-blank line, so the blank line that
  // separates it from the next section stays where it was.
  auto at = end;
  while (at != header + 1 && Trimmed((at - 1)->Raw()).isEmpty()) --at;
  lines_.insert(at, TLine::KeyLine(QStringView(ident), value, encoding_));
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
    if (line.isHeader) names << Decoded(line.Key(), encoding_);
  return names;
}

QStringList TMemIniFile::ReadSection(const QString& section) const {
  QStringList keys;
  const auto header = FindSection(section);
  if (header == lines_.end()) return keys;
  const auto end = SectionEnd(header);
  for (auto line = header + 1; line != end; ++line)
    if (line->isKey) keys << Decoded(line->Key(), encoding_);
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
  if (!isText_) {
    lastError_ = QStringLiteral("It is not a text file");
    return false;
  }
  const QByteArray bytes = Bytes();
  if (!ReplaceFileContent(fileName_, bytes, lastError_)) return false;
  onDisk_ = bytes;
  existsOnDisk_ = true;
  return true;
}
