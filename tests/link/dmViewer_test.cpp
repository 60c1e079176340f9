/*
 * Checks the option store that TdatViewer keeps in an ini file in the executable's folder. The
 * cases cover defaults with no file, options that outlive a run, byte-exact keeping of text the
 * store does not use, UTF-8 and Latin-1 files, tolerant parsing, and a single message when the
 * file cannot be read or written. Each test makes a fresh TTempExeDir, builds a store in an inner
 * scope, and reads the file only after that scope closes, because that is when changed options
 * reach the disk. TScriptedPrompter records message boxes and gives them the answers queued with
 * AnswerMessage.
 */
#include "link/dmViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "link/logging.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_exe_dir.h"
#include "tests/support/unprivileged.h"

namespace {

// The ini name that a default-constructed store reads and writes, so tests can prepare or inspect
// that file directly.
const QString kIni = QStringLiteral("W830_830.ini");

}  // namespace

// Across both models, the defaults differ only in the log file name and the serial timeout, as the
// case table shows.
TEST(TdatViewer, WithoutAnIniFileEveryGetterGivesItsDefaultAndNothingIsWritten) {
  struct Case {
    TViewerModel model;
    const char* program;
    const char* logFile;
    int serTimeout;
  } cases[] = {
      {TViewerModel::W830, "W830_830", "C:\\vNQ3752.log", 60},
      {TViewerModel::W840, "W840Viewer", "C:\\W840Viewer.log", 20},
  };
  for (const auto& c : cases) {
    // Each case gets its own empty folder, made with the program name from the table.
    TTempExeDir exe(QString::fromLatin1(c.program));
    {
      TdatViewer store(c.model);
      // Constructing a store makes it the global datViewer, and destroying it resets that to null,
      // as checked after the scope.
      EXPECT_EQ(datViewer, &store);
      EXPECT_FALSE(store.HasIniFile());
      EXPECT_EQ(store.GetConnectionType(), 0);
      EXPECT_EQ(store.GetSerialPort(), QStringLiteral("COM1"));
      EXPECT_EQ(store.GetBaudRate(), 9600);
      EXPECT_EQ(store.GetDataBits(), 8);
      EXPECT_EQ(store.GetStopBits(), 1);
      EXPECT_EQ(store.GetParityBits(), 0);
      EXPECT_EQ(store.GetSerialAddress(), 0);
      EXPECT_EQ(store.GetTcpHostname(), QStringLiteral("192.168.1.100"));
      EXPECT_EQ(store.GetTcpPort(), 2222);
      EXPECT_EQ(store.GetDeviceFinderAddress(), QStringLiteral("192.168.1.255"));
      EXPECT_EQ(store.GetDecimalPointChar(), QLatin1Char('.'));
      EXPECT_FALSE(store.GetCommsLoggingEnabled());
      EXPECT_EQ(store.GetCommsLoggingFile(), QString::fromLatin1(c.logFile));
      EXPECT_EQ(store.GetTcpTimeout(), 70);
      EXPECT_EQ(store.GetSerTimeout(), c.serTimeout) << c.program;
      // With ConnectionType 0, GetTimeout follows the serial timeout: 60 for W830 and 20 for W840.
      EXPECT_EQ(store.GetTimeout(), c.serTimeout);
      EXPECT_TRUE(store.GetFirstRun());
      EXPECT_EQ(store.GetBackgroundImage(), QString());

      // Without a file, setters are ignored, so the getters below still give the defaults.
      store.SetFirstRun(false);
      store.SetConnectionType(1);
      EXPECT_TRUE(store.GetFirstRun()) << "setters do nothing without a file";
      EXPECT_EQ(store.GetConnectionType(), 0);
    }
    EXPECT_EQ(datViewer, nullptr);
    // No file of any name is created in the folder, not even when the store is destroyed.
    EXPECT_TRUE(QDir(exe.Dir()).entryList(QDir::Files).isEmpty()) << "no ini file is made at exit";
  }
}

// An empty file still counts as present, so every setter takes effect and is saved when the store
// is destroyed.
TEST(TdatViewer, AnEmptyFileKeepsTheOptionsChangedDuringARun) {
  TTempExeDir exe;
  exe.Write(kIni, "");
  {
    TdatViewer store;
    store.SetConnectionType(1);
    store.SetSerialPort(QStringLiteral("/dev/ttyUSB0"));
    store.SetBaudRate(19200);
    store.SetDataBits(7);
    store.SetStopBits(2);
    store.SetParityBits(2);
    store.SetSerialAddress(31);
    store.SetTcpHostname(QStringLiteral("127.0.0.1"));
    store.SetTcpPort(4001);
    store.SetDeviceFinderAddress(QStringLiteral("127.255.255.255"));
    store.SetDecimalPointChar(QLatin1Char(','));
    store.SetTcpTimeout(50);
    store.SetSerTimeout(15);
    store.SetFirstRun(false);
  }
  // A second store reads back what the first one wrote.
  TdatViewer again;
  EXPECT_EQ(again.GetConnectionType(), 1);
  EXPECT_EQ(again.GetSerialPort(), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(again.GetBaudRate(), 19200);
  EXPECT_EQ(again.GetDataBits(), 7);
  EXPECT_EQ(again.GetStopBits(), 2);
  EXPECT_EQ(again.GetParityBits(), 2);
  EXPECT_EQ(again.GetSerialAddress(), 31);
  EXPECT_EQ(again.GetTcpHostname(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(again.GetTcpPort(), 4001);
  EXPECT_EQ(again.GetDeviceFinderAddress(), QStringLiteral("127.255.255.255"));
  EXPECT_EQ(again.GetDecimalPointChar(), QLatin1Char(','));
  EXPECT_EQ(again.GetTcpTimeout(), 50);
  EXPECT_EQ(again.GetSerTimeout(), 15);
  EXPECT_FALSE(again.GetFirstRun());
  // ConnectionType was set to 1, so GetTimeout gives the TCP timeout of 50, not the serial one of
  // 15.
  EXPECT_EQ(again.GetTimeout(), 50);
  // New keys go into an [Options] section with CR LF line ends.
  EXPECT_TRUE(exe.Read(kIni).contains("[Options]\r\nFirstRun=0\r\n"));
}

// Unknown keys, sections, malformed lines, blank lines and non-ASCII bytes all survive a run
// untouched.
TEST(TdatViewer, KeepsWhatItDoesNotKnowByteForByte) {
  TTempExeDir exe;
  const QByteArray original =
      "[General]\r\n"
      "CommsLoggingEnabled=1\r\n"
      "CommsLoggingFile=C:\\vNQ3752.log\r\n"
      "BackgroundImage=panels\\W830.BMP\r\n"
      "Custom=a,b,\"c\"\r\n"
      "this line is malformed\r\n"
      "\r\n"
      "[connection]\r\n"
      "tcpport=2223\r\n"
      "\r\n"
      "[Someone Else's]\r\n"
      "Key=\xE9t\xE9\r\n";
  // The section and key are written "[connection]" and "tcpport" in lower case, yet GetTcpPort
  // finds them, so matching ignores case.
  exe.Write(kIni, original);
  {
    TdatViewer store;
    EXPECT_TRUE(store.GetCommsLoggingEnabled());
    EXPECT_EQ(store.GetCommsLoggingFile(), QStringLiteral("C:\\vNQ3752.log"));
    EXPECT_EQ(store.GetBackgroundImage(), QStringLiteral("panels\\W830.BMP"));
    EXPECT_EQ(store.GetTcpPort(), 2223);
  }
  // Reading alone never rewrites the file.
  EXPECT_EQ(exe.Read(kIni), original) << "a run that changes nothing writes the same bytes";
  {
    TdatViewer store;
    store.SetTcpPort(2224);
  }
  QByteArray changed = original;
  // Only the changed value's text differs afterwards, and the key keeps its lower-case spelling,
  // so the value is replaced in place.
  changed.replace("tcpport=2223", "tcpport=2224");
  EXPECT_EQ(exe.Read(kIni), changed);
}

// A technician's editor saves the ini as UTF-8, perhaps with the mark; an older
// one as Latin-1. Either way a log in a folder named with an accent opens there.
TEST(TdatViewer, APathWithAnAccentNamesItsFileInEitherEncoding) {
  // Each entry gives an optional leading mark and a way to turn the ini text into bytes.
  const struct {
    const char* name;
    QByteArray mark;
    QByteArray (*encode)(const QString&);
  } encodings[] = {{"UTF-8", "", [](const QString& s) { return s.toUtf8(); }},
                   {"UTF-8 with the mark", "\xEF\xBB\xBF", [](const QString& s) { return s.toUtf8(); }},
                   {"Latin-1", "", [](const QString& s) { return s.toLatin1(); }}};
  for (const auto& e : encodings) {
    TTempExeDir exe;
    // The folder name holds a non-ASCII character, so the path survives only if the file's
    // encoding is decoded correctly.
    const QString folder = exe.Path(QStringLiteral("Pr\u00fcfung"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString log = folder + QStringLiteral("/traffic.log");
    // LF-only line ends are accepted as well as CR LF.
    exe.Write(kIni, e.mark + e.encode(QStringLiteral("[General]\nCommsLoggingEnabled=1\nCommsLoggingFile=%1\n"
                                                     "BackgroundImage=Pr\u00fcfung/W\u00e4ge.BMP\n")
                                          .arg(log)));
    // Any prompt the logger raises, for example about a path it cannot open, would be recorded
    // here and fail the check after the scope.
    TScriptedPrompter prompter;
    {
      TdatViewer store;
      EXPECT_EQ(store.GetCommsLoggingFile(), log) << e.name;
      EXPECT_EQ(store.GetBackgroundImage(), QStringLiteral("Pr\u00fcfung/W\u00e4ge.BMP")) << e.name;
      // Opening the logger on the path read back proves the decoded path names a real place.
      CommsLoggingInit(store.GetCommsLoggingFile());
      EXPECT_TRUE(CommsLoggingActive()) << e.name;
      CommsLoggingDestroy();
    }
    EXPECT_TRUE(prompter.Prompts().empty()) << e.name;
    // The log was created in the accented folder and holds data, so the path was used exactly as
    // written.
    EXPECT_TRUE(QFile(log).size() > 0) << e.name;
  }
}

// Each row gives an ini and the decimal character, timeout and TCP port it must produce.
TEST(TdatViewer, StoredTextsThatNeedCare) {
  struct Case {
    QByteArray ini;
    QChar decimal;
    int timeout;
    int tcpPort;
  } cases[] = {
      {"[General]\r\nDecimalPointChar=\r\n", QLatin1Char('.'), 60, 2222},
      {"[General]\r\nDecimalPointChar=,x\r\n", QLatin1Char(','), 60, 2222},
      {"[Connection]\r\nConnectionType=1\r\nTcpTimeout=50\r\nSerTimeout=9\r\n", QLatin1Char('.'), 50, 2222},
      {"[Connection]\r\nConnectionType=0\r\nTcpTimeout=50\r\nSerTimeout=9\r\n", QLatin1Char('.'), 9, 2222},
      {"[Connection]\r\nConnectionType=2\r\nTcpTimeout=50\r\n", QLatin1Char('.'), 60, 2222},
      {"[Connection]\r\nTcpPort=port\r\nSerTimeout=6.5\r\n", QLatin1Char('.'), 60, 2222},
  };
  // An empty DecimalPointChar falls back to '.', and ",x" keeps its first character.
  // ConnectionType 1 picks TcpTimeout, ConnectionType 0 picks SerTimeout, and ConnectionType 2
  // with no SerTimeout gives 60. A TcpPort of "port" falls back to 2222, and a SerTimeout of "6.5"
  // falls back to 60.
  for (const auto& c : cases) {
    TTempExeDir exe;
    exe.Write(kIni, c.ini);
    TdatViewer store;
    EXPECT_EQ(store.GetDecimalPointChar(), c.decimal) << c.ini.constData();
    EXPECT_EQ(store.GetTimeout(), c.timeout) << c.ini.constData();
    EXPECT_EQ(store.GetTcpPort(), c.tcpPort) << c.ini.constData();
  }
}

TEST(TdatViewer, AnUnreadableFileIsReportedOnceAndNeverWrittenOver) {
  TTempExeDir exe;
  // A folder with the ini's name exists but cannot be read as a file.
  ASSERT_TRUE(QDir(exe.Dir()).mkdir(kIni));
  TScriptedPrompter prompter;
  // Exactly one answer is queued, for the single message expected.
  prompter.AnswerMessage(mrOk);
  {
    TdatViewer store;
    EXPECT_FALSE(store.HasIniFile());
    EXPECT_TRUE(store.GetFirstRun());
    // The store treats the file as absent, so this change is not written over the folder.
    store.SetFirstRun(false);
  }
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_TRUE(prompter.Messages()[0].contains(exe.Path(kIni)));
  EXPECT_TRUE(prompter.Messages()[0].contains(QStringLiteral("cannot be read")));
  EXPECT_TRUE(QFileInfo(exe.Path(kIni)).isDir());
}

TEST(TdatViewer, AFileThatCannotBeWrittenBackIsReported) {
  TScriptedPrompter prompter;
  prompter.AnswerMessage(mrOk);
  {
    // The folder is held by a unique_ptr so it can be removed while the store is still alive.
    // Otherwise it would outlive the store, since it is declared first.
    auto exe = std::make_unique<TTempExeDir>();
    exe->Write(kIni, "[Options]\r\nFirstRun=1\r\n");
    TdatViewer store;
    store.SetFirstRun(false);
    const QString folder = exe->Dir();
    // Deleting the folder makes the save at the end of the scope fail.
    exe.reset();
    ASSERT_FALSE(QFileInfo::exists(folder));
  }
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_TRUE(prompter.Messages()[0].contains(QStringLiteral("cannot be written")));
  // The failure is shown as an error box, not just as a message.
  EXPECT_EQ(prompter.Prompts()[0].type, TMsgDlgType::mtError);
}

TEST(TdatViewer, AReadOnlyFolderIsReportedAndTheOldFileKept) {
  TTempExeDir exe;
  const QByteArray original = "[Options]\r\nFirstRun=1\r\n";
  exe.Write(kIni, original);
  TScriptedPrompter prompter;
  prompter.AnswerMessage(mrOk);
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
  // The folder loses its write bit for everyone, but the file itself stays writable.
  QFile::setPermissions(exe.Dir(), readOnly);
  {
    // Running with root rights would ignore the folder's permissions, so the store is used as an
    // unprivileged user.
    TUnprivileged user;
    ASSERT_TRUE(user.Active());
    TdatViewer store;
    store.SetFirstRun(false);
  }
  // The owner's write bit is restored so the folder can be cleaned up.
  QFile::setPermissions(exe.Dir(), readOnly | QFile::WriteOwner);
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_TRUE(prompter.Messages()[0].contains(QStringLiteral("cannot be written")));
  // The failed save leaves the earlier contents as they were.
  EXPECT_EQ(exe.Read(kIni), original);
  EXPECT_EQ(QDir(exe.Dir()).entryList(QDir::Files), QStringList{kIni}) << "no temporary file is left";
}
