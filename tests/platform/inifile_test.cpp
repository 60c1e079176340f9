/*
 * Tests TMemIniFile, which holds an ini file's bytes in memory, loaded from a path or from
 * SetBytes, and reads them by case-insensitive section and key names. Writes change only the lines
 * they touch: every other line comes back from Bytes unchanged, apart from line ends, which become
 * CR LF. The file's encoding, UTF-8 with or without a mark or Latin-1, is detected on load and
 * kept on write. UpdateFile saves to disk, refuses content that is not text, and reports failures
 * through LastError, while load failures go to LoadError.
 */
#include "platform/inifile.h"

#include <QDir>
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/temp_exe_dir.h"

namespace {

// Builds an ini from bytes alone, without a file, so each case gets its own instance.
TMemIniFile FromBytes(const QByteArray& bytes) {
  TMemIniFile ini;
  ini.SetBytes(bytes);
  return ini;
}

}  // namespace

// Each case reads one key with "<default>" as the default, so a missing key can be told apart from
// a key whose value is empty.
TEST(MemIniFile, ReadsValuesByTheWindowsRules) {
  struct Case {
    const char* what;
    QByteArray file;
    const char* section;
    const char* key;
    QString want;  // "<default>" when the key must not be found
  } cases[] = {
      {"names ignore case", "[Connection]\r\nTcpPort=2223\r\n", "connection", "TCPPORT", "2223"},
      {"backslashes kept", "[General]\r\nCommsLoggingFile=C:\\vNQ3752.log\r\n", "General", "CommsLoggingFile",
       "C:\\vNQ3752.log"},
      {"commas and quotes kept", "[S]\r\nk=\"a,b\", c\r\n", "S", "k", "\"a,b\", c"},
      {"blanks around key and value dropped", "[S]\r\n  k \t=  v a l \t\r\n", "S", "k", "v a l"},
      {"LF line ends", "[A]\nx=1\n[B]\nx=2\n", "B", "x", "2"},
      {"CR line ends", "[A]\rx=1\r[B]\rx=2\r", "B", "x", "2"},
      {"last line without an end", "[A]\r\nx=7", "A", "x", "7"},
      {"[General] is an ordinary section", "[General]\r\nDecimalPointChar=,\r\n", "GENERAL", "DecimalPointChar",
       ","},
      {"header with blanks", "  [ Options ]  \r\nFirstRun=0\r\n", "Options", "FirstRun", "0"},
      {"empty value", "[S]\r\nk=\r\n", "S", "k", ""},
      {"value with '='", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
      {"first of two equal keys wins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
      {"Latin-1 byte kept", "[S]\r\nk=caf\xE9\r\n", "S", "k", QString(QChar(0xE9)).prepend(QStringLiteral("caf"))},
      {"accented capitals fold too", "[\xC9T\xC9]\r\nk=1\r\n", "\xE9t\xE9", "K", "1"},
      {"comment is no key", "[S]\r\n;k=1\r\n", "S", "k", "<default>"},
      {"key before any section is not read", "k=1\r\n[S]\r\n", "S", "k", "<default>"},
      {"key of another section", "[A]\r\nk=1\r\n[B]\r\n", "B", "k", "<default>"},
      {"line without '='", "[S]\r\nk\r\n", "S", "k", "<default>"},
  };
  // Section and key names go through fromLatin1, so each byte in the table is looked up as the
  // character with the same code.
  for (const auto& c : cases) {
    const TMemIniFile ini = FromBytes(c.file);
    EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("<default>")),
              c.want)
        << c.what;
  }
}

// A value counts only when all of its text is a decimal number that fits in an int: "2147483648"
// is one above INT_MAX and falls back to -99, as do hex, fractions, a lone sign and empty text.
TEST(MemIniFile, IntegersAndBooleansFallBackToTheDefaultOnText) {
  struct Case {
    const char* value;
    int want;  // with default -99
  } cases[] = {
      {"42", 42},          {"-7", -7},       {"+5", 5},       {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"2147483648", -99}, {"12abc", -99},   {"", -99},       {"-", -99},              {"1.5", -99},
      {"0x10", -99},       {"99999999999999999999", -99},
  };
  for (const auto& c : cases) {
    // Each value is spliced into a one-key file, so only the number's text differs from case to
    // case.
    const TMemIniFile ini = FromBytes(QByteArray("[S]\r\nk=") + c.value + "\r\n");
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), -99), c.want) << c.value;
  }
  const TMemIniFile ini = FromBytes("[S]\r\none=1\r\nzero=0\r\ntwo=2\r\nword=true\r\n");
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("one"), false));
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("zero"), true));
  // Any nonzero number reads as true, not just 1.
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("two"), false));
  // "true" is not a number, so ReadBool returns the default: false here, and true on the next
  // line.
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("word"), false));
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("word"), true));
}

// Comments, stray text before any section, lines without '=' or without a key, empty lines and
// unknown sections all have to survive a round trip.
TEST(MemIniFile, WritesBackEveryLineItDoesNotChange) {
  const QByteArray file =
      "; written by hand\r\n"
      "stray text before any section\r\n"
      "[Connection]\r\n"
      "TcpHostname = 127.0.0.1\r\n"
      "NotOurs=keep, me \"quoted\"\r\n"
      "garbage line without equals\r\n"
      "=no key\r\n"
      "\r\n"
      "[Unknown Section]\r\n"
      "Whatever=C:\\path\\file.txt\r\n";
  EXPECT_EQ(FromBytes(file).Bytes(), file);

  QByteArray lfFile = file;
  lfFile.replace("\r\n", "\n");
  EXPECT_EQ(FromBytes(lfFile).Bytes(), file) << "lines are written with CR LF";
}

// Writes go to existing keys in place, keeping the key's own spelling, and new keys go after the
// section's last key.
TEST(MemIniFile, WritesValuesInPlaceAndNewOnesWhereTheyBelong) {
  TMemIniFile ini = FromBytes(
      "[Connection]\r\n"
      "tcpport=2222\r\n"
      "Other=x\r\n"
      "\r\n"
      "[General]\r\n"
      "A=1\r\n");
  // "tcpport" matches "TcpPort", so its line keeps its lowercase name and only the value changes.
  ini.WriteInteger(QStringLiteral("Connection"), QStringLiteral("TcpPort"), 4001);
  // The new key lands after "Other=x" but before the blank line that ends the section.
  ini.WriteString(QStringLiteral("CONNECTION"), QStringLiteral("TcpHostname"), QStringLiteral("127.0.0.2"));
  // A missing section is appended after one blank line; WriteBool stores false as 0 and true as 1.
  ini.WriteBool(QStringLiteral("Options"), QStringLiteral("FirstRun"), false);
  // "Other" in Options is a separate key from "Other" in Connection.
  ini.WriteBool(QStringLiteral("Options"), QStringLiteral("Other"), true);
  EXPECT_EQ(ini.Bytes(),
            "[Connection]\r\n"
            "tcpport=4001\r\n"
            "Other=x\r\n"
            "TcpHostname=127.0.0.2\r\n"
            "\r\n"
            "[General]\r\n"
            "A=1\r\n"
            "\r\n"
            "[Options]\r\n"
            "FirstRun=0\r\n"
            "Other=1\r\n");
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("options")));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("options"), QStringLiteral("firstrun")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("General"), QStringLiteral("FirstRun")));
  // Both lists come back in file order, with names spelled as they are stored.
  EXPECT_EQ(ini.ReadSections(), (QStringList{"Connection", "General", "Options"}));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("Connection")), (QStringList{"tcpport", "Other", "TcpHostname"}));
}

// A name with characters beyond Latin-1 is written with '?' for each of them, and
// names the same key and section again, accented capitals matching their small letters.
TEST(MemIniFile, ANameBeyondLatin1IsStoredAsWrittenAndFoundAgain) {
  TMemIniFile ini;
  // The emoji is a surrogate pair in QString, which is why the expected bytes hold two '?' for it.
  const QString section = QString::fromUtf8("Caf\u00E9 \u20AC"), key = QString::fromUtf8("\U0001F600\u00C9t\u00E9");
  ini.WriteString(section, key, QStringLiteral("1"));
  // Upper-cased section and case-swapped key name the same entry, so the value 1 is replaced, not
  // joined by a second line.
  ini.WriteString(section.toUpper(), QString::fromUtf8("\U0001F600\u00E9T\u00C9"), QStringLiteral("2"));
  EXPECT_EQ(ini.Bytes(), "[Caf\xE9 ?]\r\n??\xC9t\xE9=2\r\n");
  EXPECT_EQ(ini.ReadString(section, key, QString()), QStringLiteral("2"));
  // The stored '?' form, in capitals, finds the same entry too.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("CAF\xC9 ?"), QStringLiteral("??\xC9T\xC9"), 0), 2);
}

// An editor that saved the file as UTF-8 put a byte-order mark before the first
// header: the section is still found, and written into rather than added again;
// the file goes back as UTF-8 with its mark.
TEST(MemIniFile, AByteOrderMarkBeforeTheFirstSectionIsNoPartOfIt) {
  TMemIniFile ini;
  ini.SetBytes("\xEF\xBB\xBF[Connection]\r\nTcpPort=4001\r\n");
  EXPECT_EQ(ini.ReadSections(), QStringList{"Connection"});
  EXPECT_EQ(ini.ReadInteger("Connection", "TcpPort", 0), 4001);
  // The write goes into the section found behind the mark, so no second [Connection] is appended.
  ini.WriteInteger("Connection", "TcpPort", 4002);
  EXPECT_EQ(ini.Bytes(), QByteArray("\xEF\xBB\xBF[Connection]\r\nTcpPort=4002\r\n"));
}

// Saved again by such an editor, the file starts with two marks: the rewritten
// file has one, not a line of marks before its header.
TEST(MemIniFile, EveryByteOrderMarkBeforeTheFirstLineIsNoPartOfIt) {
  TMemIniFile ini;
  ini.SetBytes("\xEF\xBB\xBF\xEF\xBB\xBF[Connection]\r\nTcpPort=4001\r\n");
  EXPECT_EQ(ini.ReadSections(), QStringList{"Connection"});
  // Both marks are dropped on load and a single one is written back.
  EXPECT_EQ(ini.Bytes(), QByteArray("\xEF\xBB\xBF[Connection]\r\nTcpPort=4001\r\n"));
}

// A file saved as UTF-8, with the mark or without, is read as its characters and
// written back as UTF-8; one in Latin-1 stays Latin-1, every line not written to
// going back byte for byte either way.
TEST(MemIniFile, AFileIsReadAndWrittenInTheEncodingItWasSavedIn) {
  // The folder holds a character beyond Latin-1, which only the UTF-8 cases can keep; the Latin-1
  // case writes it as '?'.
  const QString folder = QStringLiteral("/home/tech/Pr\u00fcfung \u0412");
  const struct {
    const char* name;
    QByteArray file;
    QByteArray written;  // the file after WriteString(Log, Folder, folder)
  } cases[] = {
      {"UTF-8 with the mark", "\xEF\xBB\xBF[Log]\r\nFile=Gr\xC3\xB6\xC3\x9F" "e.log\r\n",
       "\xEF\xBB\xBF[Log]\r\nFile=Gr\xC3\xB6\xC3\x9F" "e.log\r\nFolder=/home/tech/Pr\xC3\xBC" "fung \xD0\x92\r\n"},
      {"UTF-8 without the mark", "[Log]\nFile=Gr\xC3\xB6\xC3\x9F" "e.log\n",
       "[Log]\r\nFile=Gr\xC3\xB6\xC3\x9F" "e.log\r\nFolder=/home/tech/Pr\xC3\xBC" "fung \xD0\x92\r\n"},
      {"Latin-1", "[Log]\r\nFile=Gr\xF6\xDF" "e.log\r\n",
       "[Log]\r\nFile=Gr\xF6\xDF" "e.log\r\nFolder=/home/tech/Pr\xFC" "fung ?\r\n"},
  };
  for (const auto& c : cases) {
    TMemIniFile ini = FromBytes(c.file);
    EXPECT_EQ(ini.ReadString("log", "file", QString()), QStringLiteral("Gr\u00f6\u00dfe.log")) << c.name;
    ini.WriteString("Log", "Folder", folder);
    EXPECT_EQ(ini.Bytes(), c.written) << c.name;
    // Reloading the written bytes must detect the same encoding, or File would read back as other
    // characters.
    EXPECT_EQ(FromBytes(ini.Bytes()).ReadString("Log", "File", QString()), QStringLiteral("Gr\u00f6\u00dfe.log")) << c.name;
  }
  // Names beyond ASCII are found in a UTF-8 file as its characters.
  const TMemIniFile names = FromBytes("[Gr\xC3\xB6\xC3\x9F" "e]\n\xC3\x84rger=1\n");
  // The lookup uses capitals, so case folding applies to the decoded characters, not to raw UTF-8
  // bytes.
  EXPECT_EQ(names.ReadInteger(QStringLiteral("GR\u00d6\u00dfE"), QStringLiteral("\u00e4rger"), 0), 1);
  EXPECT_EQ(names.ReadSections(), QStringList{QStringLiteral("Gr\u00f6\u00dfe")});
}

// Random bytes are no ini: they are never rewritten.
TEST(MemIniFile, AFileThatIsNoTextIsNeverWritten) {
  TTempExeDir dir;
  // An explicit length keeps the bytes after the NUL in the array.
  const QByteArray noise("[Options]\r\nFirstRun=0\r\n\x00\x9c\x01\xff\x1b\r\x8d\x02", 28);
  const QString path = dir.Write(QStringLiteral("v.ini"), noise);
  TMemIniFile ini(path);
  EXPECT_FALSE(ini.IsText());
  // Writing to a file that is not text still succeeds in memory; only the save refuses it.
  ini.WriteBool(QStringLiteral("Options"), QStringLiteral("FirstRun"), true);
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_EQ(ini.LastError(), QStringLiteral("It is not a text file"));
  // The refused save leaves the file on disk byte for byte as it was.
  EXPECT_EQ(dir.Read(QStringLiteral("v.ini")), noise);
  // Given text instead, as a backup replaces its file, it is written.
  ini.SetBytes("[Options]\r\n");
  EXPECT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
  EXPECT_EQ(dir.Read(QStringLiteral("v.ini")), "[Options]\r\n");
}

TEST(MemIniFile, AValueWithALineBreakCannotAddLinesToTheFile) {
  TMemIniFile ini;
  // The value is cut at its first line break, so only "host" is stored and no [Evil] section
  // appears.
  ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("host\r\n[Evil]\r\nx=1"));
  EXPECT_EQ(ini.Bytes(), "[S]\r\nk=host\r\n");
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Evil")));
}

// What a file gives back for a written value, told before it is written: as a text,
// as the value's Latin-1 bytes, or as a comparison with a text held.
TEST(MemIniFile, AValueIsToldAsItWillReadBack) {
  // Each value is written, reloaded from Bytes, and its read-back compared against both
  // ValueAsRead overloads and against ReadsBackAs.
  const QString values[] = {"plain",  "  padded\t", "first\r\nsecond", "cut\rhere", "in\tside", "",
                            " \n x ", "\u00fcber", "\u20acuro \U0001F600"};
  for (const QString& value : values) {
    TMemIniFile ini;
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), value);
    const QString read = FromBytes(ini.Bytes()).ReadString(QStringLiteral("S"), QStringLiteral("k"), QString());
    EXPECT_EQ(TMemIniFile::ValueAsRead(value), read) << value.toStdString();
    const QByteArray latin1 = value.toLatin1();
    EXPECT_EQ(QString::fromLatin1(TMemIniFile::ValueAsRead(QByteArrayView(latin1))), read) << value.toStdString();
    EXPECT_TRUE(TMemIniFile::ReadsBackAs(value, read)) << value.toStdString();
    EXPECT_FALSE(TMemIniFile::ReadsBackAs(value, read + 'x')) << value.toStdString();
    // ReadsBackAs of a value against itself holds only when the value survives the file unchanged.
    EXPECT_EQ(TMemIniFile::ReadsBackAs(value, value), read == value) << value.toStdString();
  }
}

// Loads a file from disk, saves it through UpdateFile, and checks what is left in the folder.
TEST(MemIniFile, FilesAreReadWholeAndWrittenThroughARename) {
  TTempExeDir dir;
  const QByteArray content = "[General]\r\nCommsLoggingFile=C:\\vNQ3752.log\r\nodd line\r\n";
  TMemIniFile ini(dir.Write(QStringLiteral("v.ini"), content));
  EXPECT_TRUE(ini.LoadError().isEmpty());
  ini.WriteInteger(QStringLiteral("Connection"), QStringLiteral("TcpPort"), 1);
  ASSERT_TRUE(ini.UpdateFile()) << ini.LastError().toStdString();
  // The new section follows the old content after one blank line, and the odd line stays.
  EXPECT_EQ(dir.Read(QStringLiteral("v.ini")), content + "\r\n[Connection]\r\nTcpPort=1\r\n");
  EXPECT_EQ(QDir(dir.Dir()).entryList(QDir::Files), QStringList{"v.ini"}) << "no temporary file left";

  // A path with no file loads as empty, with no LoadError.
  TMemIniFile missing(dir.Path(QStringLiteral("none.ini")));
  EXPECT_TRUE(missing.LoadError().isEmpty());
  EXPECT_TRUE(missing.Bytes().isEmpty());
}

TEST(MemIniFile, AFileThatCannotBeReadOrWrittenSaysWhy) {
  TTempExeDir dir;
  // A folder given the ini's name cannot be read as a file, and the failed save must leave it a
  // folder.
  ASSERT_TRUE(QDir(dir.Dir()).mkdir(QStringLiteral("folder.ini")));
  TMemIniFile unreadable(dir.Path(QStringLiteral("folder.ini")));
  EXPECT_FALSE(unreadable.LoadError().isEmpty());
  EXPECT_FALSE(unreadable.UpdateFile());
  EXPECT_FALSE(unreadable.LastError().isEmpty());
  EXPECT_TRUE(QFileInfo(dir.Path(QStringLiteral("folder.ini"))).isDir());

  // The parent folder does not exist, so the save fails and says why.
  TMemIniFile inMissingFolder(dir.Path(QStringLiteral("gone/v.ini")));
  EXPECT_FALSE(inMissingFolder.UpdateFile());
  EXPECT_FALSE(inMissingFolder.LastError().isEmpty());

  // A default-constructed ini has no path, so there is nowhere to save and UpdateFile fails.
  EXPECT_FALSE(TMemIniFile().UpdateFile());
}
