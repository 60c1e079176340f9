// Calibration steps that fail partway, against the simulated indicator without
// the form: a reply that comes too late once the indicator may have acted, a
// refusal, a lost link, a typed number that is no number, and a backup of the
// other model. What the technician is told, what reached the indicator, what the
// page shows afterwards and what is on disk.
#include <QFile>
#include <sys/stat.h>

#include "tests/mainwindow/calibration/fake_cal_host.h"

namespace {

using TStep = void (TCalibrationSteps::*)();

struct TLateCase {
  const char* name;
  TStep step;
  std::size_t silenced;  // the command whose reply never comes
  std::vector<std::string> sent;
  QString message;
};

void PrintTo(const TLateCase& c, std::ostream* os) { *os << c.name; }

// The indicator holds a zero of 0.1234 mV/V and a span of 1.5 mV/V, point 3 set at
// 50 % of a full scale of 2000 counts, and carries out what it does not answer.
class TLateReplyAfterActingTest : public CalibrationStepsTest, public ::testing::WithParamInterface<TLateCase> {
 protected:
  TLateReplyAfterActingTest() {
    indicator.Feed("IAD1,2000,1;LDN1234;LWN15000;");
    host.selectedRow = 2;
    host.decimals = 1;
    host.fields[TField::kLinWeight] = "100";
    host.fields[TField::kDirectZero] = "1.2345";
    host.fields[TField::kDirectSpan] = "2.5";
  }
};

TEST_P(TLateReplyAfterActingTest, NamesTheStageAndShowsWhatTheIndicatorHolds) {
  const TLateCase& c = GetParam();
  const bool clearing = c.step == &TCalibrationSteps::BtnLClearClick;
  if (clearing) {
    indicator.Feed("LIC3,1000;");
    host.model.LinPercent[2] = 50;
  }
  SilenceCommand(c.silenced);
  prompter.AnswerMessage(mrOk);
  Click(c.step);
  EXPECT_EQ(host.sent, c.sent);
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{c.message}) << "one box, and no save question";
  EXPECT_EQ(indicator.Saves(), 0);
  EXPECT_EQ(host.settingsReads, 0);
  const bool zeroAndSpan = c.sent.back() == "LWN?";
  if (zeroAndSpan) {
    EXPECT_EQ(host.fields[TField::kDirectZero], indicator.Setting("LDN") == "LDN12345" ? "1.2345" : "0.1234");
    EXPECT_EQ(host.fields[TField::kDirectSpan], "1.5000");
  } else {
    EXPECT_EQ(host.model.LinPercent[2], clearing ? 0 : 50);
    EXPECT_EQ(host.pagesRefreshed, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, TLateReplyAfterActingTest,
    ::testing::Values(
        TLateCase{"ZeroStarted", &TCalibrationSteps::BtnZeroClick, 1, {"LDN;", "LDN?", "LWN?"},
                  "Initiating zero calibration failed: the indicator may hold a new zero."},
        TLateCase{"ZeroStatus", &TCalibrationSteps::BtnZeroClick, 3, {"LDN;", "LDN?", "LDN?", "LDN?", "LWN?"},
                  "Waiting for the zero calibration to finish failed: the indicator may hold a new zero."},
        TLateCase{"SpanStarted", &TCalibrationSteps::BTnSpanClick, 2, {"CWT300", "LWN;", "LDN?", "LWN?"},
                  "Initiating span calibration failed: the indicator may hold a new span."},
        TLateCase{"DirectZeroWritten", &TCalibrationSteps::btnCalDirectClick, 1, {"LDN12345", "LDN?", "LWN?"},
                  "Writing mV/V zero calibration value failed: the indicator may hold a new zero."},
        TLateCase{"PointSet", &TCalibrationSteps::BtnLSetClick, 1, {"LIC3,1000", "LIC?3"},
                  "Setting linearisation point 3 failed: the indicator may hold the new point."},
        TLateCase{"PointReadBack", &TCalibrationSteps::BtnLSetClick, 2, {"LIC3,1000", "LIC?3", "LIC?3"},
                  "Reading back linearisation point 3 failed: the indicator may hold the new point."},
        TLateCase{"PointClearedReadBack", &TCalibrationSteps::BtnLClearClick, 2, {"LIC3;", "LIC?3;", "LIC?3"},
                  "Reading back linearisation point 3 failed: the indicator may have cleared the point."}),
    [](const auto& info) { return std::string(info.param.name); });

// The zero is the indicator's once it was taken, whatever happens to the span.
TEST_F(CalibrationStepsTest, ARefusedDirectSpanAfterItsZeroSaysTheZeroIsTheIndicatorsAndShowsIt) {
  indicator.Feed("LWN15000;");
  indicator.SetCommandFaults("LWN", {.rejectAll = true});
  host.fields[TField::kDirectZero] = "1.2345";
  host.fields[TField::kDirectSpan] = "2.5";
  prompter.AnswerMessage(mrOk);
  Click(&TCalibrationSteps::btnCalDirectClick);
  EXPECT_EQ(host.sent, Join({{"LDN12345"}, Status("LDN", 5), {"LWN25000", "LDN?", "LWN?"}}));
  EXPECT_EQ(prompter.Messages(),
            (std::vector<QString>{
                "Writing mV/V span calibration value failed: the indicator refused the span and holds the new zero."}));
  EXPECT_EQ(host.fields[TField::kDirectZero], "1.2345");
  EXPECT_EQ(host.settingsReads, 0);
}

// A lost link is the window's to tell: the step stops where it is, with no box
// and no save question.
TEST_F(CalibrationStepsTest, ALinkLostDuringAStepEndsItWithoutAWord) {
  indicator.Feed("IAD1,2000,1;");
  host.selectedRow = 2;
  host.fields[TField::kLinWeight] = "100";
  const struct {
    const char* name;
    TStep step;
    std::size_t lostAt;
    std::vector<std::string> sent;
  } cases[] = {
      {"zero", &TCalibrationSteps::BtnZeroClick, 1, {"LDN;"}},
      {"zero's status wait", &TCalibrationSteps::BtnZeroClick, 3, {"LDN;", "LDN?", "LDN?"}},
      {"direct span", &TCalibrationSteps::btnCalDirectClick, 7, Join({{"LDN0"}, Status("LDN", 5), {"LWN20000"}})},
      {"point read back", &TCalibrationSteps::BtnLSetClick, 2, {"LIC3,10000", "LIC?3"}},
  };
  for (const auto& c : cases) {
    host.sent.clear();
    host.linkActive = true;
    LoseLinkAtCommand(c.lostAt);
    Click(c.step);
    EXPECT_EQ(host.sent, c.sent) << c.name;
    EXPECT_TRUE(prompter.Prompts().empty()) << c.name;
    EXPECT_EQ(host.settingsReads, 0) << c.name;
  }
  EXPECT_EQ(indicator.Saves(), 0);
}

TEST_F(CalibrationStepsTest, TypedWeightsThatAreNoPlainDecimalAreRefusedAndNothingIsSent) {
  indicator.Feed("IAD1,2000,1;");
  host.selectedRow = 2;
  host.decimals = 0;
  const struct {
    const char* typed;
    const char* span;   // what a span sends, or nothing
    const char* point;  // what setting point 3 sends, or nothing
  } cases[] = {
      {"1.2.3", nullptr, nullptr}, {"0.25-", nullptr, nullptr}, {"12.3.4", nullptr, nullptr},
      {"1e3", nullptr, nullptr},   {"", nullptr, nullptr},      {" 1.5", nullptr, nullptr},
      {"-0", "CWT0", "LIC3,0"},    {"12.5", "CWT12", "LIC3,12"}, {"13.5", "CWT14", "LIC3,14"},
  };
  for (const auto& c : cases) {
    for (const bool span : {true, false}) {
      host.sent.clear();
      prompter.Clear();
      host.fields[span ? TField::kSpanWeight : TField::kLinWeight] = c.typed;
      const char* want = span ? c.span : c.point;
      prompter.AnswerMessage(want ? mrNo : mrOk);
      Click(span ? &TCalibrationSteps::BTnSpanClick : &TCalibrationSteps::BtnLSetClick);
      if (want) {
        ASSERT_FALSE(host.sent.empty()) << c.typed;
        EXPECT_EQ(host.sent.front(), want) << c.typed;
      } else {
        EXPECT_TRUE(host.sent.empty()) << c.typed;
        EXPECT_EQ(prompter.Messages(),
                  std::vector<QString>{span ? "Invalid span weight value. Calibration failed."
                                            : "Invalid linearisation weight value. Setting linearisation point "
                                              "failed."})
            << c.typed;
      }
    }
  }
}

TEST_F(CalibrationBackupTest, ABackupThatCannotReadEveryBlockLeavesTheFileOnDiskAsItWas) {
  Backup(File("scale.cal"));
  const QByteArray before = Read(File("scale.cal"));
  ASSERT_FALSE(before.isEmpty());
  const QString file = File("scale.cal");
  const struct {
    const char* name;
    std::function<void()> fault;
    std::vector<std::string> sent;
    std::vector<QString> messages;
  } cases[] = {
      {"block 2 refused", [&] { indicator.SetUnreadableCalBlock(2); }, {"BCA?0;", "BCA?1;", "BCA?2;"},
       {"Backing up the calibration failed: the indicator refused to send block 2. Nothing was written to " + file +
        "."}},
      {"block 3 unanswered", [&] { SilenceCommand(4); }, {"BCA?0;", "BCA?1;", "BCA?2;", "BCA?3;"},
       {"Backing up the calibration failed: the indicator did not answer for block 3. Nothing was written to " +
        file + "."}},
      {"link lost at block 2", [&] { LoseLinkAtCommand(3); }, {"BCA?0;", "BCA?1;", "BCA?2;"},
       {"Backing up the calibration failed: the connection was lost at block 2. Nothing was written to " + file +
        "."}},
  };
  for (const auto& c : cases) {
    host.sent.clear();
    host.linkActive = true;
    prompter.Clear();
    c.fault();
    Backup(file, std::vector<int>(c.messages.size(), mrOk));
    EXPECT_EQ(host.sent, c.sent) << c.name;
    EXPECT_EQ(prompter.Messages(), c.messages) << c.name;
    EXPECT_EQ(Read(file), before) << c.name;
    indicator.SetUnreadableCalBlock(-1);
    host.duringPump = nullptr;
  }
  // A backup never made is not made by a failed one either.
  host.linkActive = true;
  indicator.SetUnreadableCalBlock(0);
  Backup(File("new.cal"), {mrOk});
  EXPECT_FALSE(QFile::exists(File("new.cal")));
}

// Run with sudo for a serial port, the program could replace any file: a backup its
// owner made read-only stays byte for byte and mode for mode, and the save names it.
TEST_F(CalibrationBackupTest, AReadOnlyBackupIsNeverReplaced) {
  const QString file = File("Pr\xFC" "fung.cal");
  Backup(file);
  const QByteArray before = Read(file);
  ASSERT_FALSE(before.isEmpty());
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
  Backup(file, {mrOk});
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{QStringLiteral("Calibration file %1 cannot be written (The file is read-only).").arg(file)});
  EXPECT_EQ(Read(file), before);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// The header names the indicator the backup began with, whatever the model says later.
TEST_F(CalibrationBackupTest, TheHeaderNamesTheIndicatorAsTheBackupBegan) {
  host.duringPump = [this] {
    if (host.sent.size() == 2) host.model.SerialNumber.clear();
  };
  Backup(File("scale.cal"));
  EXPECT_EQ(TMemIniFile(File("scale.cal")).ReadString("Header", "IndicatorSerialNo", {}), "SIM00001");
}

TEST_F(CalibrationBackupTest, ARestoreThatStopsSaysWhichBlocksReachedTheIndicatorAndAsksNoSaveQuestion) {
  std::vector<std::string> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back("BCA" + Block(i) + ";");
  Backup(File("scale.cal"));
  indicator.Feed("LDN1234;LWN15000;");
  const struct {
    const char* name;
    std::function<void()> fault;
    std::vector<int> answers;
    std::size_t sentBlocks;
    bool readBack;
    std::vector<QString> messages;
  } cases[] = {
      {"block 0 refused", [&] { indicator.SetFaults({.rejectSets = true}); }, {mrOk}, 1, true,
       {"Restoring the calibration stopped at block 0: the indicator refused it. No block reached the indicator; its "
        "calibration is as it was."}},
      {"block 1 unanswered", [&] { SilenceCommand(2); }, {mrOk}, 2, true,
       {"Restoring the calibration stopped at block 1: the indicator did not answer, and may hold it. Block 0 "
        "reached the indicator; its calibration is now partly restored."}},
      {"link lost at block 2", [&] { LoseLinkAtCommand(3); }, {mrOk}, 3, false,
       {"Restoring the calibration stopped at block 2: the connection was lost, and the indicator may hold it. "
        "Blocks 0 and 1 reached the indicator; its calibration is now partly restored."}},
      {"block 2 refused",
       [&] {
         // Its sum is wrong: the indicator refuses it.
         blocks[2] = "BCA2,FFFF,0002;";
         Edit(File("scale.cal"), "CalData", "BCA2", QStringLiteral("2,FFFF,0002"));
       },
       {mrYes, mrOk}, 3, true,
       {"Stored checksum is incorrect. Continue?",
        "Restoring the calibration stopped at block 2: the indicator refused it. Blocks 0 and 1 reached the "
        "indicator; its calibration is now partly restored."}},
  };
  for (const auto& c : cases) {
    host.sent.clear();
    host.linkActive = true;
    prompter.Clear();
    c.fault();
    Restore(File("scale.cal"), c.answers);
    std::vector<std::string> sent(blocks.begin(), blocks.begin() + static_cast<long>(c.sentBlocks));
    // What the blocks can change is read back: zero, span and every linearisation point.
    if (c.readBack)
      sent = Join({sent, {"LDN?", "LWN?", "LIC?1", "LIC?2", "LIC?3", "LIC?4", "LIC?5", "LIC?6", "LIC?7", "LIC?8",
                          "LIC?9", "LIC?10"}});
    EXPECT_EQ(host.sent, sent) << c.name;
    EXPECT_EQ(prompter.Messages(), c.messages) << c.name;
    EXPECT_EQ(indicator.Saves(), 0) << c.name;
    EXPECT_EQ(host.settingsReads, 0) << c.name;
    if (c.readBack) {
      EXPECT_EQ(host.fields[TField::kDirectSpan], "1.5000") << c.name;
    }
    indicator.SetFaults({});
    host.duringPump = nullptr;
  }
}

// A backup names the viewer that made it; one of the other model's viewer, or of
// no viewer of ours, is refused before any question, and nothing is sent.
TEST_F(CalibrationBackupTest, ABackupOfAnotherModelIsRefusedBeforeAnyQuestion) {
  Backup(File("scale.cal"));
  const QString file = File("scale.cal");
  const struct {
    const char* product;
    std::vector<QString> messages;
    bool sent;
  } cases[] = {
      {"Velmacor W840 Viewer",
       {"\"" + file + "\" holds the calibration of a W840 indicator, not of a W830: nothing was sent."}, false},
      {"", {"\"" + file + "\" holds no W830 calibration: nothing was sent."}, false},
      {"Spreadsheet 7", {"\"" + file + "\" holds no W830 calibration: nothing was sent."}, false},
      {"Velmacor W830 Viewer", {"Viewer is different. Continue?", kSaveQuestion}, true},
  };
  for (const auto& c : cases) {
    Edit(file, "Header", "ViewerProduct", QString::fromLatin1(c.product));
    host.sent.clear();
    prompter.Clear();
    Restore(file, c.sent ? std::vector<int>{mrYes, mrNo} : std::vector<int>{mrOk});
    EXPECT_EQ(prompter.Messages(), c.messages) << c.product;
    EXPECT_EQ(RestoreCommands().size(), c.sent ? 5u : 0u) << c.product;
  }
}

}  // namespace
