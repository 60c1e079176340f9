// Calibration that fails midway, in both programs' real windows against the
// simulated indicator, with a reply time-out of 0.3 s: the link dropped partway
// through a backup or a restore, a reply that comes after its time-out once the
// indicator has acted, and typed numbers that are no plain decimals.
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/mainwindow/fixture/calibration_fixture.h"

namespace {

const QString kOutOfRange = QStringLiteral("Out of Range: (-3.0000 to 3.0000)");

class TCalibrationFailureTest : public TCalibrationPageFixture,
                                public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  TCalibrationFailureTest() : TCalibrationPageFixture(*GetParam()) {}
  QByteArray IniText() const override {
    return TViewerFixture::IniText().replace("TcpTimeout=200", "TcpTimeout=30");
  }
  bool W830() const { return GetParam() == &kW830Program; }
  QString LinkClosed() const {
    return QStringLiteral("The connection to 127.0.0.1:%1 was closed by the indicator.").arg(port);
  }
  std::string Zero() const { return W830() ? "LDN" : "LDW"; }
  // The commands the indicator received, the polls left out.
  std::vector<std::string> Received() {
    server.CatchUp();
    return SentCommands();
  }
  // The reply to command comes 0.55 s late, once; the command is carried out.
  void AnswerLateOnce(const std::string& command) {
    indicator.SetCommandFaults(command, {.delayMs = 550});
    lateWatch_.callOnTimeout([this, command] {
      const std::vector<std::string> all = indicator.Commands();
      if (std::find(all.begin(), all.end(), command) == all.end()) return;
      indicator.SetCommandFaults(command, {});
      lateWatch_.stop();
    });
    lateWatch_.start(5);
  }
  void SelectPoint(int row) {
    auto& list = Control<QListWidget>(*window, "LBxLCal");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
  }
  QString Row(int row) { return Control<QListWidget>(*window, "LBxLCal").item(row)->text(); }
  static QByteArray Read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Backs the indicator's calibration up into file as a technician does; the file's bytes.
  QByteArray BackUp(const QString& file) {
    prompter.AnswerFile(file);
    Click("btnBackupCal");
    return Read(file);
  }

  QTemporaryDir dir;

 private:
  QTimer lateWatch_;
};

TEST_P(TCalibrationFailureTest, ABackupWhoseLinkDropsAfterBlock1LeavesTheFileAsItWas) {
  ConnectReadAndShowCalibration();
  const QString file = dir.filePath(QStringLiteral("scale.cal"));
  const QByteArray before = BackUp(file);
  ASSERT_FALSE(before.isEmpty());

  indicator.ClearLog();
  indicator.SetFaults({.dropOn = "BCA?2"});
  prompter.AnswerFile(file);
  prompter.AnswerMessage(mrOk);
  Click("btnBackupCal");
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.AllAnswersUsed(); }, kWaitMs));
  EXPECT_EQ(Received(), (std::vector<std::string>{"BCA?0", "BCA?1", "BCA?2"}));
  // One box names the link, the backup's failure and the file left as it was.
  QCoreApplication::processEvents();
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{LinkClosed() + " Backing up the calibration failed: the connection was lost at "
                                                "block 2. Nothing was written to " +
                                 file + "."});
  EXPECT_EQ(Read(file), before);
  ExpectIdle();
}

TEST_P(TCalibrationFailureTest, ARestoreWhoseLinkDropsAfterBlock1SaysWhichBlocksWereAppliedAndAsksNoSaveQuestion) {
  ConnectReadAndShowCalibration();
  const QString file = dir.filePath(QStringLiteral("scale.cal"));
  ASSERT_FALSE(BackUp(file).isEmpty());
  const std::vector<std::string> blocks = CalBlocks();

  indicator.ClearLog();
  prompter.Clear();
  indicator.SetFaults({.dropOn = blocks[2]});
  prompter.AnswerFile(file);
  prompter.AnswerMessage(mrOk);
  Click("btnRestoreCal");
  EXPECT_EQ(Received(), (std::vector<std::string>{blocks[0], blocks[1], blocks[2]}));
  // One box names the link and what the indicator holds; the window's posted box stays away.
  QCoreApplication::processEvents();
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{LinkClosed() +
                                 " Restoring the calibration stopped at block 2: the connection was lost, and the "
                                 "indicator may hold it. Blocks 0 and 1 reached the indicator; its calibration is "
                                 "now partly restored."});
  EXPECT_EQ(indicator.Saves(), 0);
  ExpectIdle();
}

// The zero was carried out; its answer came too late. The page shows the zero the
// indicator holds now, read after the box's stage.
TEST_P(TCalibrationFailureTest, AZeroAnsweredLateNamesTheStageAndShowsTheIndicatorsZero) {
  ConnectReadAndShowCalibration();
  ASSERT_EQ(indicator.Feed(Zero() + "1234;"), "0\r\n");
  ASSERT_EQ(Control<QLineEdit>(*window, "edtCalDirectZero").text(), QStringLiteral("0.0000"));
  indicator.ClearLog();
  const int calibrations = indicator.Calibrations();
  AnswerLateOnce(Zero());
  prompter.AnswerMessage(mrOk);
  Click("BtnZero");
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{"Initiating zero calibration failed: the indicator may hold a new zero."});
  EXPECT_EQ(indicator.Calibrations(), calibrations + 1);
  EXPECT_EQ(Received(), W830() ? (std::vector<std::string>{"LDN", "LDN?", "LWN?"})
                               : (std::vector<std::string>{"LDW", "LDW?1", "LWT?1"}));
  EXPECT_EQ(Control<QLineEdit>(*window, "edtCalDirectZero").text(), QStringLiteral("0.1234"));
  EXPECT_EQ(indicator.Saves(), 0);
  ExpectIdle();
}

// The zero's answer comes long after the late allowance, behind it the answers of
// whatever was asked meanwhile: none of them passes for the read-back's, and the
// page shows the zero and span the indicator holds.
TEST_P(TCalibrationFailureTest, ADirectZeroAnsweredSecondsLateShowsWhatTheIndicatorHolds) {
  const std::string span = W830() ? "LWN" : "LWT";
  if (!W830()) {
    ASSERT_EQ(indicator.Feed("WMD4,0;"), "0\r\n");
  }
  ASSERT_EQ(indicator.Feed(span + "20000;"), "0\r\n");
  ConnectReadAndShowCalibration();
  ASSERT_EQ(Control<QLineEdit>(*window, "edtCalDirectSpan").text(), QStringLiteral("2.0000"));
  Type("edtCalDirectZero", QStringLiteral("0.9"));
  Type("edtCalDirectSpan", QStringLiteral("2"));
  indicator.SetCommandFaults(Zero() + "9000", {.delayMs = W830() ? 2000 : 3500});
  prompter.AnswerMessage(mrOk);
  Click("btnCalDirect");
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{"Writing mV/V zero calibration value failed: the indicator may hold a new zero."});
  EXPECT_EQ(Received(), W830() ? (std::vector<std::string>{"LDN9000", "IDN?", "LDN?", "LWN?"})
                               : (std::vector<std::string>{"LDW9000", "IDN?", "LDW?1", "LWT?1"}));
  EXPECT_EQ(Control<QLineEdit>(*window, "edtCalDirectZero").text(), QStringLiteral("0.9000"));
  EXPECT_EQ(Control<QLineEdit>(*window, "edtCalDirectSpan").text(), QStringLiteral("2.0000"));
  EXPECT_EQ(window->InstrumentData().DirectZero, 9000);
  EXPECT_EQ(window->InstrumentData().DirectSpan, 20000);
  ExpectIdle();
}

TEST_P(TCalibrationFailureTest, APointWhoseReadBackComesLateNamesTheStageAndTheListShowsThePoint) {
  indicator.Feed("IAD1,4000,1;");
  ConnectReadAndShowCalibration();
  ASSERT_EQ(Row(2), QStringLiteral("3:"));
  SelectPoint(2);
  Type("EdtLCalWeight", QStringLiteral("100"));
  AnswerLateOnce("LIC?3");
  prompter.AnswerMessage(mrOk);
  Click("BtnLSet");
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{"Reading back linearisation point 3 failed: the indicator may hold the new point."});
  EXPECT_EQ(Received(), (std::vector<std::string>{"LIC3,1000", "LIC?3", "LIC?3"}));
  EXPECT_EQ(Row(2), QStringLiteral("3:   25%   100.00 kg"));
  EXPECT_EQ(indicator.Saves(), 0);
  ExpectIdle();
}

// What a technician may type into each decimal field of the page, and what the
// step makes of it: one command, or the field's own message and nothing sent.
struct TTypedCase {
  const char* typed;
  const char* point;   // the linearisation weight at one decimal: what is sent, or nothing
  const char* direct;  // the direct zero (span 2): the count sent, or nothing
  const char* directMessage;
};

const TTypedCase kTypedCases[] = {
    {"1.2.3", nullptr, nullptr, "Invalid mV/V zero value. Calibration failed."},
    {"0.25-", nullptr, nullptr, "Invalid mV/V zero value. Calibration failed."},
    {"1.23456", "LIC3,12", "12346", nullptr},
    {"12.3.4", nullptr, nullptr, "Invalid mV/V zero value. Calibration failed."},
    {"-0", "LIC3,0", "0", nullptr},
    // The weight's keys let no letter in.
    {"1e3", "LIC3,130", nullptr, "Invalid mV/V zero value. Calibration failed."},
    {"", nullptr, nullptr, "Invalid mV/V zero value. Calibration failed."},
    {" 1.5", nullptr, nullptr, "Invalid mV/V zero value. Calibration failed."},
};

TEST_P(TCalibrationFailureTest, ATypedLinearisationWeightIsSentOnlyWhenItIsAPlainDecimal) {
  indicator.Feed("IAD1,40000,1;");
  ConnectReadAndShowCalibration();
  SelectPoint(2);
  for (const TTypedCase& c : kTypedCases) {
    indicator.ClearLog();
    prompter.Clear();
    Type("EdtLCalWeight", QString::fromLatin1(c.typed));
    const bool empty = *c.typed == '\0';
    if (!empty) prompter.AnswerMessage(c.point ? mrNo : mrOk);
    Click("BtnLSet");
    if (c.point) {
      EXPECT_EQ(Received(), (std::vector<std::string>{c.point, "LIC?3"})) << c.typed;
      EXPECT_EQ(prompter.Messages(), std::vector<QString>{kSaveQuestion}) << c.typed;
    } else {
      EXPECT_EQ(Received(), std::vector<std::string>{}) << c.typed;
      const std::vector<QString> refused = {
          "Invalid linearisation weight value. Setting linearisation point failed."};
      EXPECT_EQ(prompter.Messages(), empty ? std::vector<QString>{} : refused) << c.typed;
    }
  }
  ExpectIdle();
}

TEST_P(TCalibrationFailureTest, ATypedDirectZeroIsSentOnlyWhenItIsAPlainDecimal) {
  if (!W830()) {
    ASSERT_EQ(indicator.Feed("WMD4,0;"), "0\r\n");
  }
  ConnectReadAndShowCalibration();
  Type("edtCalDirectSpan", QStringLiteral("2"));
  std::vector<TTypedCase> cases(std::begin(kTypedCases), std::end(kTypedCases));
  // A number too big for any count is too big, not no number.
  cases.push_back({"1000000", nullptr, nullptr,
                   "Zero mV/V value error. Calibration failed because direct zero value too big. Must be <= 3.2mV/V"});
  for (const TTypedCase& c : cases) {
    indicator.ClearLog();
    prompter.Clear();
    Type("edtCalDirectZero", QString::fromLatin1(c.typed));
    prompter.AnswerMessage(c.direct ? mrNo : mrOk);
    if (c.direct) AnswerTraffic();
    Click("btnCalDirect");
    if (c.direct) {
      const std::vector<std::string> sent = SentUntilTheRead();
      ASSERT_FALSE(sent.empty()) << c.typed;
      EXPECT_EQ(sent.front(), Zero() + c.direct) << c.typed;
      EXPECT_EQ(prompter.Messages(), std::vector<QString>{kSaveQuestion}) << c.typed;
    } else {
      EXPECT_EQ(Received(), std::vector<std::string>{}) << c.typed;
      EXPECT_EQ(prompter.Messages(), std::vector<QString>{QString::fromLatin1(c.directMessage)}) << c.typed;
    }
  }
  ExpectIdle();
}

// The indicator refuses block 2 of a restore: one box says so, and the page shows
// the zero, span and linearisation points the indicator holds after blocks 0 and 1.
TEST_P(TCalibrationFailureTest, ARestoreRefusedAtBlock2ShowsThePointsTheIndicatorHolds) {
  indicator.Feed("IAD1,4000,1;");
  ConnectReadAndShowCalibration();
  const QString file = dir.filePath(QStringLiteral("scale.cal"));
  ASSERT_FALSE(BackUp(file).isEmpty());
  ASSERT_EQ(Row(2), QStringLiteral("3:"));
  // The indicator comes to hold a point the page has not read.
  ASSERT_EQ(indicator.Feed("LIC3,1000;"), "0\r\n");
  const std::vector<std::string> blocks = CalBlocks();
  indicator.ClearLog();
  prompter.Clear();
  indicator.SetCommandFaults(blocks[2], {.rejectAll = true});
  prompter.AnswerFile(file);
  prompter.AnswerMessage(mrOk);
  Click("btnRestoreCal");
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{"Restoring the calibration stopped at block 2: the indicator refused it. Blocks 0 "
                                 "and 1 reached the indicator; its calibration is now partly restored."});
  const std::vector<std::string> sent = Received();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
            (std::vector<std::string>{blocks[0], blocks[1], blocks[2]}));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("LIC?3")), 1);
  EXPECT_EQ(Row(2), QStringLiteral("3:   25%   100.00 kg"));
  EXPECT_EQ(indicator.Saves(), 0);
  ExpectIdle();
}

// A backup file known to be incomplete is refused whole, naming the file and what
// is wrong with it, before any question and with nothing sent.
TEST_P(TCalibrationFailureTest, ABackupFileWithoutEveryBlockAsABackupWritesItIsRefusedWithNothingSent) {
  ConnectReadAndShowCalibration();
  const QByteArray whole = BackUp(dir.filePath(QStringLiteral("made.cal")));
  const qsizetype block2 = whole.indexOf("BCA2=");
  const qsizetype block3 = whole.indexOf("BCA3=");
  ASSERT_GT(block2, 0);
  ASSERT_GT(block3, block2);
  const QByteArray before = whole.left(block2), after = whole.mid(block3);
  const struct {
    const char* name;
    QByteArray text;
    const char* fault;
  } cases[] = {
      {"missing", before + after, "block 2 is missing"},
      {"empty", before + "BCA2=\r\n" + after, "block 2 is empty"},
      {"not hexadecimal", before + "BCA2=2,10Z2,0000\r\n" + after, "block 2 is not as a backup writes it"},
      {"truncated", whole.left(block3 + 7), "block 3 is not as a backup writes it"},
      {"cut before block 3", whole.left(block3), "block 3 is missing"},
  };
  for (const auto& c : cases) {
    const QString file = dir.filePath(QString::fromLatin1(c.name).replace(' ', '-') + QStringLiteral(".cal"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.text);
    out.close();
    indicator.ClearLog();
    prompter.Clear();
    prompter.AnswerFile(file);
    prompter.AnswerMessage(mrOk);
    Click("btnRestoreCal");
    EXPECT_EQ(prompter.Messages(),
              std::vector<QString>{"Calibration file " + file + " cannot be restored: " + QLatin1String(c.fault) +
                                   ". Nothing was sent."})
        << c.name;
    EXPECT_EQ(Received(), std::vector<std::string>{}) << c.name;
  }
  ExpectIdle();
}

// A refused span weight is one box: the step's own, saying the refusal.
TEST_P(TCalibrationFailureTest, ARefusedStepShowsOneBox) {
  ConnectReadAndShowCalibration();
  Type("EdtCalWeight", QStringLiteral("30"));
  indicator.SetCommandFaults("CWT", {.rejectAll = true});
  prompter.AnswerMessage(mrOk);
  Click("BTnSpan");
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{"Setting calibration weight failed: the indicator refused it."});
  ASSERT_FALSE(Received().empty());
  EXPECT_EQ(Received().front().substr(0, 3), "CWT");
  EXPECT_EQ(indicator.Calibrations(), 0);
  ExpectIdle();
}

// As the other model's settings files are, the other model's calibration is
// refused before any question, and nothing reaches the indicator.
TEST_P(TCalibrationFailureTest, ABackupOfTheOtherModelIsRefusedWithNothingSent) {
  ConnectReadAndShowCalibration();
  const QString own = W830() ? "W830" : "W840";
  const QString other = W830() ? "W840" : "W830";
  const QString file = dir.filePath(QStringLiteral("other.cal"));
  QFile backup(file);
  ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
  backup.write(QStringLiteral("[Header]\r\nViewerProduct=Velmacor %1 Viewer\r\nViewerVersion=1.00\r\n"
                              "IndicatorModel=\r\nIndicatorVersion=3.05\r\nIndicatorSerialNo=SIM00001\r\n"
                              "[CalData]\r\nBCA0=0,1000\r\nBCA1=1,1001\r\nBCA2=2,1002\r\nBCA3=3,1003\r\n"
                              "BCA4=4,1004\r\nChecksum=1\r\n")
                   .arg(other)
                   .toLatin1());
  backup.close();
  indicator.ClearLog();
  prompter.AnswerFile(file);
  prompter.AnswerMessage(mrOk);
  Click("btnRestoreCal");
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{"\"" + file + "\" holds the calibration of a " + other +
                                                      " indicator, not of a " + own + ": nothing was sent."});
  EXPECT_EQ(Received(), std::vector<std::string>{});
  ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Programs, TCalibrationFailureTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
