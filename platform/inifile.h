#pragma once
// The viewer's ini file, held whole in memory with the rules technicians know from
// Windows: section and key names match without regard to case, values are kept
// exactly as typed (backslashes, commas, quotes), and every line the program does
// not understand - unknown keys, comments, stray text - is written back unchanged
// and in its place. A file is read in the encoding the text rule finds it in
// (textencoding.h) and written back in it; a new file is Latin-1, as
// ReadBackAsWritten keeps it. Any of CR LF, LF or CR ends a line on reading, CR LF
// on writing.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/textencoding.h"

class TMemIniFile {
 public:
  // An ini object with no file behind it (UpdateFile fails).
  TMemIniFile() = default;
  // Reads the whole file when it exists. A file that exists but cannot be read
  // leaves the object empty and says why in LoadError().
  explicit TMemIniFile(const QString& fileName);

  const QString& FileName() const { return fileName_; }
  // Empty when the file was read (or did not exist); otherwise the reason it could not be.
  const QString& LoadError() const { return loadError_; }
  // Whether the bytes read are text: random bytes split into lines would be
  // written back as other random bytes (see IsText).
  bool IsText() const { return isText_; }

  // Replaces the whole content by these bytes, as if read from a file.
  void SetBytes(const QByteArray& bytes);
  // The whole content as UpdateFile writes it.
  QByteArray Bytes() const;

  QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
  // A value keeps only its first line and loses its outer blanks once written and
  // read again: this is what ReadString gives back for what WriteString was given,
  // in a Latin-1 file as the programs write one.
  static QString ValueAsRead(const QString& value);
  // The same for a value given as its Latin-1 bytes, as a view into them.
  static QByteArrayView ValueAsRead(QByteArrayView latin1);
  // Whether ValueAsRead(value) is held, without making it.
  static bool ReadsBackAs(QStringView value, QStringView held);
  void WriteString(const QString& section, const QString& ident, const QString& value);
  // A value that is not a decimal 32-bit integer (optional sign) gives the default.
  int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
  void WriteInteger(const QString& section, const QString& ident, int value);
  // Any integer other than 0 is true; a value that is not an integer gives the default.
  bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
  void WriteBool(const QString& section, const QString& ident, bool value);

  bool ValueExists(const QString& section, const QString& ident) const;
  bool SectionExists(const QString& section) const;
  // Section names in file order, and the keys of the first section of that name.
  QStringList ReadSections() const;
  QStringList ReadSection(const QString& section) const;

  // True when the content differs from what the file held when it was read (or
  // the file did not exist then).
  bool Modified() const;
  // Writes the whole content to FileName through a temporary file and a rename,
  // so that a failure leaves the old file as it was, keeping the file's owner,
  // mode and links (see ReplaceFileContent). Bytes that are no text are never
  // written back. On failure returns false and LastError() says why.
  bool UpdateFile();
  const QString& LastError() const { return lastError_; }

 private:
  // A line read from a file is a place in the file's bytes, which all its lines
  // share: reading a file of hundreds of lines allocates for none of them. A line
  // written since holds bytes of its own. Key and value are places in the same bytes.
  struct TLine {
    QByteArray text;                   // the file's bytes, or the line's own
    qsizetype at = 0, size = 0;        // the line as read, written back unless the value changed
    qsizetype keyAt = 0, keySize = 0;  // no key for comments, blank and malformed lines
    qsizetype valueAt = 0, valueSize = 0;
    bool isKey = false;
    bool isHeader = false;  // its key is the section's name
    QByteArrayView Raw() const { return QByteArrayView(text).sliced(at, size); }
    QByteArrayView Key() const { return QByteArrayView(text).sliced(keyAt, keySize); }
    QByteArrayView Value() const { return QByteArrayView(text).sliced(valueAt, valueSize); }
    // "key=value" in one allocation, the value up to its first line break: a value
    // must stay on its line, or the file would grow a line of its own.
    template <class KeyText>
    static TLine KeyLine(KeyText key, QStringView value, TTextEncoding encoding);
  };
  // The file's lines in order. A section is its header and the lines up to the
  // next header; the lines before the first header belong to none. One list, not
  // one per section: reading a file sizes it once.
  using TLines = std::vector<TLine>;
  // The header of the first section of that name, or the end. Names asked for are
  // matched as their bytes in the file's encoding, without making them.
  TLines::const_iterator FindSection(QStringView name) const;
  // Where the section whose header is there ends: at the next header or the file's end.
  TLines::const_iterator SectionEnd(TLines::const_iterator header) const;
  const TLine* FindKey(QStringView section, QStringView ident) const;

  QString fileName_;
  QString loadError_;
  QString lastError_;
  TLines lines_;
  TTextEncoding encoding_ = TTextEncoding::kLatin1;
  bool byteOrderMark_ = false;
  bool isText_ = true;
  // What the file held, as Bytes() gives it, when it was read or last written.
  QByteArray onDisk_;
  bool existsOnDisk_ = false;
};
