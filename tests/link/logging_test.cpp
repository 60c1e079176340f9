/*
 * Tests the traffic log: time-stamped lines ending in CR LF for sent and received bytes and for
 * events, with non-printable bytes escaped, and a file that each start appends to. When the file
 * cannot be opened (missing folder, plain file on the path, folder, read-only file, locked file,
 * read-only folder), the log reports once through the prompter and stays off. A write error closes
 * the log and is reported later on the GUI thread. Two threads logging at once keep every line
 * whole. The TrafficLog fixture gives each test a temporary executable directory, where relative
 * log names land, and stops logging after each test.
 */
#include "link/logging.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_exe_dir.h"
#include "tests/support/unprivileged.h"

namespace {

// The system's reason for an error code, in the locale's language as the log gives it.
QString SystemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Matches the stamp that opens each line, e.g. "2020-01-01 00:00:00.000: ", date and time to the
// millisecond, then colon and space; its matched length is cut off to leave the message.
const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}: "));

class TrafficLog : public ::testing::Test {
 protected:
  // Runs after every test, even one that failed part way, so an open log and its file lock do not
  // carry into the next test.
  void TearDown() override { CommsLoggingDestroy(); }

  // The messages of the log's lines, each checked for its time stamp and CR LF end.
  QStringList Messages(const QString& fileName) const {
    const QByteArray bytes = exe_.Read(fileName);
    // A non-empty file must end in CR LF; splitting on '\n' then leaves an empty last piece, which
    // the loop skips.
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    QStringList out;
    for (const QByteArray& line : bytes.split('\n')) {
      if (line.isEmpty()) continue;
      // The '\r' must survive the split; chopped(1) removes it, and Latin-1 decoding keeps each
      // byte as one character for the stamp match.
      EXPECT_TRUE(line.endsWith('\r')) << line.constData();
      const QString text = QString::fromLatin1(line.chopped(1));
      const auto match = kStamp.match(text);
      EXPECT_TRUE(match.hasMatch()) << text.toStdString();
      // Without a match capturedLength is 0, so the whole line is kept and the failed expectation
      // above names it.
      out << text.mid(match.capturedLength());
    }
    return out;
  }

  TTempExeDir exe_;
};

}  // namespace

TEST(EscapeNonPrintable, ControlAndHighBytesBecomeHexEscapes) {
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {"FPL?;", "FPL?;"},
      {"7\r", "7\\x0D"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1F \x7E\x7F", "\\x1F ~\\x7F"},
      {"\xFF\x80", "\\xFF\\x80"},
      {"", ""},
  };
  // Bytes below 0x20 and from 0x7F up become \xHH in upper-case hex, while space and '~' stay:
  // "\x1F \x7E\x7F" gives "\x1F ~\x7F". The NUL case is built with an explicit length of 3 so the
  // byte is kept.
  for (const auto& c : cases) EXPECT_EQ(EscapeNonPrintable(c.in), c.want) << c.want;
}

TEST_F(TrafficLog, WritesTimeStampedLinesOfTrafficAndEvents) {
  // Only the file name of this stored Windows path is used: the log is read back as vNQ3752.log in
  // the test's directory.
  CommsLoggingInit(QStringLiteral("C:\\vNQ3752.log"));
  ASSERT_TRUE(CommsLoggingActive());
  // The flag chooses the direction: false writes " out: ", true writes " in: ", as the expected
  // lines show.
  CommsLogData("", false, "FPL?;");
  CommsLogData("", true, "7\r");
  CommsLogData("", true, "\xFF");
  CommsLog("TFrmMain.FIOInterfaceConnect: Connected to indicator");
  CommsLoggingDestroy();
  EXPECT_FALSE(CommsLoggingActive());
  // Logging is off after Destroy, so this line never reaches the file.
  CommsLog("after the end");
  // A file that did not exist gets "Log file created" before "Logging started".
  EXPECT_EQ(Messages(QStringLiteral("vNQ3752.log")), (QStringList{
                                                         "CommsLoggingInit: Log file created",
                                                         "CommsLoggingInit: Logging started",
                                                         " out: FPL?;",
                                                         " in: 7\\x0D",
                                                         " in: \\xFF",
                                                         "TFrmMain.FIOInterfaceConnect: Connected to indicator",
                                                         "CommsLoggingDestroy: Logging stopped",
                                                     }));
}

TEST_F(TrafficLog, EachStartAppendsToTheFileItFinds) {
  const QString name = QStringLiteral("traffic.log");
  exe_.Write(name, "2020-01-01 00:00:00.000: earlier run\r\n");
  CommsLoggingInit(name);
  // A second Init while logging is on adds no second start line, and an existing file gets no
  // "created" line.
  CommsLoggingInit(name);
  CommsLoggingDestroy();
  CommsLoggingInit(name);
  CommsLoggingDestroy();
  EXPECT_EQ(Messages(name), (QStringList{
                                "earlier run",
                                "CommsLoggingInit: Logging started",
                                "CommsLoggingDestroy: Logging stopped",
                                "CommsLoggingInit: Logging started",
                                "CommsLoggingDestroy: Logging stopped",
                            }));
}

TEST_F(TrafficLog, AFileThatCannotBeOpenedIsReportedAndLoggingStaysOff) {
  ASSERT_TRUE(QDir(exe_.Dir()).mkdir(QStringLiteral("folder.log")));
  exe_.Write(QStringLiteral("plain"), "x");
  struct Case {
    const char* stored;
    int reason;
  } cases[] = {
      {"missing/traffic.log", ENOENT},
      {"plain/traffic.log", ENOTDIR},
      {"folder.log", EISDIR},
  };
  // Each case expects one message naming the full path and the system's text for its errno. Each
  // case gets a fresh prompter, so the count starts at zero.
  for (const auto& c : cases) {
    TScriptedPrompter prompter;
    prompter.AnswerMessage(mrOk);
    CommsLoggingInit(QString::fromLatin1(c.stored));
    EXPECT_FALSE(CommsLoggingActive());
    ASSERT_EQ(prompter.Messages().size(), 1u) << c.stored;
    EXPECT_EQ(prompter.Messages()[0], QStringLiteral("Log file %1 cannot be opened (%2)")
                                          .arg(exe_.Path(QString::fromLatin1(c.stored)), SystemText(c.reason)));
  }
}

// Run with sudo for a serial port, the program could append to any file: a log its
// owner made read-only stays as it was.
TEST_F(TrafficLog, AReadOnlyFileIsReportedAndLeftAloneNotEvenBySudo) {
  const QString name = QStringLiteral("kept.log");
  const QByteArray old = "2020-01-01 00:00:00.000: earlier run\r\n";
  exe_.Write(name, old);
  // With mode 0444 the log must refuse with its own reason rather than the system's, and the old
  // bytes must stay unchanged.
  ASSERT_EQ(::chmod(QFile::encodeName(exe_.Path(name)).constData(), 0444), 0);
  TScriptedPrompter prompter;
  prompter.AnswerMessage(mrOk);
  CommsLoggingInit(name);
  EXPECT_FALSE(CommsLoggingActive());
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("Log file %1 cannot be opened (The file is read-only)")
                                                          .arg(exe_.Path(name))});
  EXPECT_EQ(exe_.Read(name), old);
}

TEST_F(TrafficLog, AFileAnotherViewerLogsIntoIsReportedAndLeftAlone) {
  const QString name = QStringLiteral("shared.log");
  exe_.Write(name, "2020-01-01 00:00:00.000: other viewer\r\n");
  const int other = ::open(QFile::encodeName(exe_.Path(name)).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // Another descriptor holding an exclusive non-blocking flock stands for another viewer. The log
  // must see the lock and refuse.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  {
    TScriptedPrompter prompter;
    prompter.AnswerMessage(mrOk);
    CommsLoggingInit(name);
    EXPECT_FALSE(CommsLoggingActive());
    ASSERT_EQ(prompter.Messages().size(), 1u);
    EXPECT_EQ(prompter.Messages()[0], QStringLiteral("Log file %1 cannot be opened (The file is in use by another program)")
                                          .arg(exe_.Path(name)));
  }
  EXPECT_EQ(Messages(name), QStringList{"other viewer"});
  ::close(other);
  CommsLoggingInit(name);
  EXPECT_TRUE(CommsLoggingActive()) << "once the other viewer lets go, the log opens";
  const int next = ::open(QFile::encodeName(exe_.Path(name)).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
  ASSERT_GE(next, 0);
  // While the log is active it holds its own exclusive lock, so a fresh non-blocking attempt
  // fails.
  EXPECT_EQ(::flock(next, LOCK_EX | LOCK_NB), -1) << "and now it is ours";
  ::close(next);
}

// A message box runs the event loop, and whatever runs there may log.
class TLoggingPrompter final : public TPrompter {
 public:
  // Installs itself and keeps the prompter it replaced; the destructor puts that one back for
  // later tests.
  TLoggingPrompter() : previous(SetPrompter(this)) {}
  ~TLoggingPrompter() override { SetPrompter(previous); }
  int MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons) override { return mrOk; }
  void ShowMessage(const QString&) override {
    // Logs from inside the box that reports the failed open. The test expects the box to be shown
    // once.
    CommsLog("TFrmMain.Timer1Timer: Instrument Not Responding");
    ++shown;
  }
  QString OpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  bool PrintDialog(QWidget*, QPrinter&) override { return false; }
  int ExecDialog(QDialog&) override { return mrCancel; }
  TPrompter* previous;
  int shown = 0;
};

TEST_F(TrafficLog, TheOpenErrorBoxMayLogWhileItIsShown) {
  TLoggingPrompter prompter;
  CommsLoggingInit(QStringLiteral("missing/traffic.log"));
  EXPECT_EQ(prompter.shown, 1);
}

TEST_F(TrafficLog, AReadOnlyFolderIsReported) {
  ASSERT_TRUE(QDir(exe_.Dir()).mkdir(QStringLiteral("ro")));
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
  // The test directory keeps owner write so it can be removed afterwards; "ro" gets no write bit
  // at all.
  QFile::setPermissions(exe_.Dir(), readOnly | QFile::WriteOwner);
  QFile::setPermissions(exe_.Path(QStringLiteral("ro")), readOnly);
  TScriptedPrompter prompter;
  prompter.AnswerMessage(mrOk);
  {
    // Drops privileges for this scope so the folder's permissions apply to the open; the expected
    // reason is EACCES.
    TUnprivileged user;
    ASSERT_TRUE(user.Active());
    CommsLoggingInit(QStringLiteral("ro/traffic.log"));
  }
  EXPECT_FALSE(CommsLoggingActive());
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_EQ(prompter.Messages()[0], QStringLiteral("Log file %1 cannot be opened (%2)")
                                        .arg(exe_.Path(QStringLiteral("ro/traffic.log")), SystemText(EACCES)));
}

TEST_F(TrafficLog, AWriteErrorClosesTheLogAndIsReportedOnceOnTheGuiThread) {
  const QString link = exe_.Path(QStringLiteral("full.log"));
  // /dev/full accepts an open but fails every write with ENOSPC, so Init's own start lines already
  // fail and logging is off at once.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), link));
  TScriptedPrompter prompter;
  prompter.AnswerMessage(mrOk);
  CommsLoggingInit(QStringLiteral("full.log"));
  EXPECT_FALSE(CommsLoggingActive());
  EXPECT_TRUE(prompter.Messages().empty()) << "the report waits for the event loop";
  std::thread poller([] { CommsLogData("", false, "FPL?;"); });
  poller.join();
  CommsLog("TFrmMain.Timer1Timer: Instrument Not Responding");
  // More logging, from another thread and from this one, adds no second report. The one report
  // comes from the event loop, and a further pass still leaves a count of 1.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.Messages().empty(); }, 10000));
  QCoreApplication::processEvents();
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_TRUE(prompter.Messages()[0].contains(link));
  EXPECT_TRUE(prompter.Messages()[0].contains(SystemText(ENOSPC)));
}

TEST_F(TrafficLog, LinesStayWholeWhenTwoThreadsLogAtOnce) {
  constexpr int kLines = 2000;
  CommsLoggingInit(QStringLiteral("busy.log"));
  auto writer = [](char id) {
    const std::string payload(60, id);
    // Thread 'g' logs as received (" in: ") and 'p' as sent (" out: "), 60 identical characters
    // each time.
    for (int i = 0; i < kLines; ++i) CommsLogData("", id == 'g', payload);
  };
  std::thread gui(writer, 'g');
  std::thread poll(writer, 'p');
  gui.join();
  poll.join();
  CommsLoggingDestroy();
  const QStringList lines = Messages(QStringLiteral("busy.log"));
  // Each thread writes 2000 lines, plus the created and started lines of a new file and the
  // stopped line, for 4003. A torn or interleaved line fails the stamp check or the exact counts.
  ASSERT_EQ(lines.size(), 2 * kLines + 3);
  const QString gLine = QStringLiteral(" in: ") + QString(60, QLatin1Char('g'));
  const QString pLine = QStringLiteral(" out: ") + QString(60, QLatin1Char('p'));
  EXPECT_EQ(lines.count(gLine), kLines);
  EXPECT_EQ(lines.count(pLine), kLines);
}
