// Text files of lines: any line end is read, CR LF is written, and every other byte
// stays as it was.
#include "platform/textlines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <sys/stat.h>

#include "tests/support/unprivileged.h"

namespace {

using Lines = std::vector<std::string>;

struct TSplitCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

void PrintTo(const TSplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTextLinesTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitTextLinesTest, EveryLineEndEndsALine) { EXPECT_EQ(SplitTextLines(GetParam().bytes), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextLinesTest,
    ::testing::Values(TSplitCase{"Empty", "", {}}, TSplitCase{"CrLf", "ADR5\r\nENU2\r\n", {"ADR5", "ENU2"}},
                      TSplitCase{"Lf", "ADR5\nENU2\n", {"ADR5", "ENU2"}},
                      TSplitCase{"Cr", "ADR5\rENU2\r", {"ADR5", "ENU2"}},
                      TSplitCase{"NoLastEnd", "ADR5\r\nENU2", {"ADR5", "ENU2"}},
                      TSplitCase{"EmptyLinesKept", "\r\n\nADR5\r\r\n", {"", "", "ADR5", ""}},
                      TSplitCase{"LfCrIsTwoEnds", "A\n\rB", {"A", "", "B"}},
                      TSplitCase{"Utf8MarkFirstIsSkipped", "\xEF\xBB\xBF" "ADR5\r\n", {"ADR5"}},
                      // UTF-8 text, with or without the mark, is read into Latin-1.
                      TSplitCase{"Utf8BehindTheMarkIsLatin1", "\xEF\xBB\xBF" "IDN\"Gr\xC3\xB6\xC3\x9F" "e\"\r\n",
                                 {"IDN\"Gr\xF6\xDF" "e\""}},
                      TSplitCase{"Utf8WithoutTheMarkIsLatin1", "ADR5\nIDN\"W\xC3\xA4ge2\"\n", {"ADR5", "IDN\"W\xE4ge2\""}},
                      // Latin-1 letters next to other bytes are almost never valid UTF-8.
                      TSplitCase{"Latin1StaysLatin1", "IDN\"Gr\xF6\xDF" "e\"\r\n", {"IDN\"Gr\xF6\xDF" "e\""}},
                      TSplitCase{"Latin1AndNulKept", std::string("IDN\"caf\xe9\0\"\n", 11),
                                 {std::string("IDN\"caf\xe9\0\"", 10)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line of UTF-8 text beyond Latin-1 is refused, never left out: the file would
// load as if it held no such setting.
TEST(TextLines, AUtf8LineBeyondLatin1IsRefusedByItsNumberAndSetting) {
  const struct {
    const char* name;
    std::string bytes;
    std::size_t line;
    const char* setting;
  } cases[] = {
      {"Cyrillic behind the mark", "\xEF\xBB\xBF" "ADR5\r\nPST1,\"\xD0\x92\xD0\xB5\xD1\x81\"\r\nENU2\r\n", 2, "PST1"},
      {"Cyrillic without the mark", "ADR5\nENU2\nPST1,\"\xD0\x92\"", 3, "PST1"},
      {"an emoji", "IDN\"\xF0\x9F\x98\x80\"\r\n", 1, "IDN"},
  };
  for (const auto& c : cases) {
    try {
      SplitTextLines(c.bytes);
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const ELineBeyondLatin1& refused) {
      EXPECT_EQ(refused.LineNumber, c.line) << c.name;
      EXPECT_EQ(refused.Setting, QString::fromLatin1(c.setting)) << c.name;
    }
  }
}

TEST(TextLines, WritesCrLfAndReadsTheSameBytesBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scale.vis"));
  const Lines lines = {"IDN\"caf\xe9\"", "", "ADR5"};
  WriteTextLines(path, lines);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("IDN\"caf\xe9\"\r\n\r\nADR5\r\n"));
  EXPECT_EQ(ReadTextLines(path), lines);
}

// Latin-1 letters that happen to be valid UTF-8 would read back as other letters:
// such a file goes out as UTF-8 behind the mark and reads back as written.
TEST(TextLines, Latin1ThatWouldReadAsUtf8IsWrittenSoThatItReadsBackAsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("scale.vis"));
  const Lines lines = {"IDN\"\xC3\xA9\"", "ADR5"};
  WriteTextLines(path, lines);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBFIDN\"\xC3\x83\xC2\xA9\"\r\nADR5\r\n"));
  EXPECT_EQ(ReadTextLines(path), lines);
}

TEST(TextLines, AMissingFileIsReportedByNameAndReason) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("none.vis"));
  try {
    ReadTextLines(path);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(QString::fromUtf8(error.what()),
              QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path));
  }
}

// A folder named as a technician names one: a file in it is found, and every
// message shows its path as it is.
class TAccentedFolder : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
    return path;
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QString Failure(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::runtime_error& error) {
      return QString::fromUtf8(error.what());
    }
    return QStringLiteral("no failure");
  }

  QTemporaryDir dir{QDir::temp().filePath(QStringLiteral("Kunde M\u00fcller-XXXXXX"))};
};

TEST_F(TAccentedFolder, AUtf8FileLoadsItsLettersAndALineBeyondLatin1NamesFileAndSetting) {
  ASSERT_TRUE(dir.isValid());
  const QString good = Write(QStringLiteral("W\u00e4ge2.vis"), "IDN\"W\xC3\xA4ge2\"\nPST1,\"Gr\xC3\xB6\xC3\x9F" "e\"\n");
  EXPECT_EQ(ReadTextLines(good), (Lines{"IDN\"W\xE4ge2\"", "PST1,\"Gr\xF6\xDF" "e\""}));
  const QString bad = Write(QStringLiteral("Waage.vis"), "\xEF\xBB\xBF" "ADR5\r\nPST1,\"\xD0\x92\xD0\xB5\xD1\x81\"\r\n");
  EXPECT_EQ(Failure([&] { ReadTextLines(bad); }),
            QStringLiteral("Line 2 of \"%1\" (PST1) holds a character that the indicator cannot take: nothing was loaded.")
                .arg(bad));
}

// Run with sudo for a serial port, the program could replace any file: one its
// owner made read-only stays byte for byte and mode for mode, for anyone.
TEST_F(TAccentedFolder, AReadOnlyFileIsNeverReplacedAndTheSaveSaysSo) {
  ASSERT_TRUE(dir.isValid());
  const QByteArray old = "ADR5\r\n";
  const QString path = Write(QStringLiteral("Pr\u00fcfung.vis"), old);
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther |
                                                    QFile::WriteOther));
  const QString said = QStringLiteral("Cannot create file \"%1\". The file is read-only").arg(path);
  for (const bool asRoot : {true, false}) {
    std::optional<TUnprivileged> user;
    if (!asRoot) user.emplace();
    EXPECT_EQ(Failure([&] { WriteTextLines(path, {"ADR7"}); }), said) << "as root: " << asRoot;
  }
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(Read(path), old);
}

}  // namespace
