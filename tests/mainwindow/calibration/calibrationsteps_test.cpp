// The calibration steps against the simulated indicator, without the form: the
// real request engine, its clock ticked by the test, and the indicator fed at once.
// What goes on the wire and in which order, what the user is asked and told, and
// that the window is unlocked on every way out.
#include "tests/mainwindow/calibration/fake_cal_host.h"
#include "tests/support/unprivileged.h"

namespace {

// Each 0 answer counts towards five and a 1 starts the count again, so the statuses 1,0,0,1
// followed by five 0s take nine queries before TDD1; goes out.
TEST_F(CalibrationStepsTest, ZeroWaitsForFiveDoneAnswersThenSavesAndReadsTheSettings) {
  indicator.SetCalibrationStatuses({1, 0, 0, 1, 0, 0, 0, 0, 0});
  // Yes to the save question is what sends TDD1; and brings the one save the indicator counts; the
  // settings are then read once.
  prompter.AnswerMessage(mrYes);
  Click(&TCalibrationSteps::BtnZeroClick);
  EXPECT_EQ(host.sent, Join({{"LDN;"}, Status("LDN", 9), {"TDD1;"}}));
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{kSaveQuestion});
  EXPECT_EQ(indicator.Saves(), 1);
  EXPECT_FALSE(host.inSync);
  EXPECT_EQ(host.settingsReads, 1);
  EXPECT_EQ(host.shownSegments, "22002200220022002200220000000000");
  // Two lock changes: the window is locked for the step and unlocked once it ends.
  EXPECT_EQ(host.lockChanges, 2);
}

// Only 0 adds to the count of done answers: in the first case 0, 50, 2 and 100 leave the count at
// one, and four more 0s reach five at the eighth query; an error code ends the wait at the query
// that brings it.
TEST_F(CalibrationStepsTest, StatusAnswersDecideHowLongTheWaitGoesOn) {
  struct Case {
    const char* name;
    std::vector<int> statuses;
    int queries;
    std::vector<QString> messages;  // before the save question
  } cases[] = {
      {"other values keep the count", {0, 50, 2, 100, 0, 0, 0, 0}, 8, {}},
      {"an error ends the wait at once", {1, 101}, 2, {w830::CalErrorMessage(101)}},
      {"span error", {104}, 1, {QStringLiteral("Calibration Error: 104: Span Too High (> 3.2 mV/V) Or Too Low (< -3.2 mV/V)")}},
      {"internal error", {106}, 1, {QStringLiteral("Calibration Error: 106: Internal Error")}},
      {"an unknown code", {102}, 1, {QStringLiteral("Calibration Error: 102: Unknown Error")}},
  };
  for (const auto& c : cases) {
    indicator.SetCalibrationStatuses(c.statuses);
    // Each error box is acknowledged before the save question, which comes even after an error and
    // is declined here.
    for (std::size_t i = 0; i < c.messages.size(); ++i) prompter.AnswerMessage(mrOk);
    prompter.AnswerMessage(mrNo);
    Click(&TCalibrationSteps::BtnZeroClick);
    EXPECT_EQ(host.sent, Join({{"LDN;"}, Status("LDN", c.queries)})) << c.name;
    std::vector<QString> expected = c.messages;
    expected.push_back(kSaveQuestion);
    EXPECT_EQ(prompter.Messages(), expected) << c.name;
    // The settings are read even though the save was declined, unlike when the save itself is
    // refused.
    EXPECT_EQ(host.settingsReads, 1) << c.name;
    // The host and prompter keep what earlier cases recorded, so each case starts from empty lists
    // and counts.
    host.sent.clear();
    host.settingsReads = 0;
    prompter.Clear();
  }
  // No case answered Yes, so the indicator never stored anything.
  EXPECT_EQ(indicator.Saves(), 0);
}

// The refused TDD ends the step at its error box: no settings are read and host.inSync is still
// true afterwards.
TEST_F(CalibrationStepsTest, ARefusedSaveEndsTheStepWithoutReadingTheSettings) {
  sim::TSimFaults reject;
  reject.rejectAll = true;
  indicator.SetCommandFaults("TDD", reject);
  prompter.AnswerMessage(mrYes);
  prompter.AnswerMessage(mrOk);
  Click(&TCalibrationSteps::BtnZeroClick);
  EXPECT_EQ(prompter.Messages(), (std::vector<QString>{kSaveQuestion, QStringLiteral("Save settings to indicator "
                                                                                     "failed: the indicator refused "
                                                                                     "it.")}));
  EXPECT_EQ(host.settingsReads, 0);
  EXPECT_TRUE(host.inSync);
}

TEST_F(CalibrationStepsTest, SpanSendsTheWeightInDisplayCountsOfTheTextAsTyped) {
  struct Case {
    const char* typed;
    int decimals;
    char decimalChar;
    const char* shown;
    const char* command;
  } cases[] = {
      {"12.5", 2, '.', "12.50", "CWT1250"},
      {"12", 2, '.', "12.00", "CWT1200"},
      {"12,5", 2, ',', "12,50", "CWT1250"},
      {"1.23456", 3, '.', "1.235", "CWT1235"},
      {"1.2345", 3, '.', "1.234", "CWT1234"},
      {"7", 0, '.', "7", "CWT7"},
  };
  for (const auto& c : cases) {
    host.fields[TField::kSpanWeight] = c.typed;
    // Each case sets its own decimals and decimal character, and the rewritten field uses that
    // character, as in 12,50.
    host.decimals = c.decimals;
    host.decimalChar = c.decimalChar;
    prompter.AnswerMessage(mrNo);
    Click(&TCalibrationSteps::BTnSpanClick);
    // After CWT the span starts with LWN; and waits through five status queries before the save
    // question, declined here.
    EXPECT_EQ(host.sent, Join({{c.command, "LWN;"}, Status("LWN", 5)})) << c.typed;
    EXPECT_EQ(host.fields[TField::kSpanWeight], c.shown) << c.typed;
    host.sent.clear();
  }
  // The indicator keeps only the last weight sent, from the case typed as 7.
  EXPECT_EQ(indicator.Setting("CWT"), "CWT7");
}

// Both values are checked before any command: each must lie within plus or minus 3.2 mV/V and the
// two must differ; empty, malformed, infinite or not-a-number text is invalid, as is 1e300, while
// 300000 is read and then found too big.
TEST_F(CalibrationStepsTest, DirectCalibrationChecksBothValuesBeforeSendingAny) {
  struct Case {
    const char* zero;
    const char* span;
    const char* message;
  } cases[] = {
      {"3.3", "1", "Zero mV/V value error. Calibration failed because direct zero value too big. Must be <= 3.2mV/V"},
      {"-3.2001", "1",
       "Zero mV/V value error. Calibration failed because direct zero value too small. Must be >= -3.2mV/V"},
      {"0", "3.21", "Span mV/V value error. Calibration failed because direct span value too big. Must be <= 3.2mV/V"},
      {"0", "-4", "Span mV/V value error. Calibration failed because direct span value too small. Must be >= -3.2mV/V"},
      {"0", "-300000",
       "Span mV/V value error. Calibration failed because direct span value too small. Must be >= -3.2mV/V"},
      {"3.2", "3.2", "Calibration failed because span and zero mV/V values cannot be equal."},
      {"abc", "1", "Invalid mV/V zero value. Calibration failed."},
      {"", "1", "Invalid mV/V zero value. Calibration failed."},
      {"1.5.1", "1", "Invalid mV/V zero value. Calibration failed."},
      {"inf", "1", "Invalid mV/V zero value. Calibration failed."},
      {"nan", "1", "Invalid mV/V zero value. Calibration failed."},
      {"1e300", "1", "Invalid mV/V zero value. Calibration failed."},
      {"300000", "1", "Zero mV/V value error. Calibration failed because direct zero value too big. Must be <= 3.2mV/V"},
      {"0", "x", "Invalid mV/V span value. Calibration failed."},
      {"0", "-1e30", "Invalid mV/V span value. Calibration failed."},
  };
  for (const auto& c : cases) {
    host.fields[TField::kDirectZero] = c.zero;
    host.fields[TField::kDirectSpan] = c.span;
    prompter.AnswerMessage(mrOk);
    Click(&TCalibrationSteps::btnCalDirectClick);
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{QString::fromLatin1(c.message)}) << c.zero << " " << c.span;
    EXPECT_TRUE(host.sent.empty()) << c.zero << " " << c.span;
    prompter.Clear();
  }
  // Values are stored before the checks, as far as they could be read.
  EXPECT_EQ(host.model.DirectZero, 0);
  // The last span that could be read was "1" from the 300000 case, stored as 10000, that is in
  // units of 0.0001 mV/V; the zero comes from the last case's "0".
  EXPECT_EQ(host.model.DirectSpan, 10000);
  EXPECT_EQ(host.settingsReads, 0);
}

// A leading sign is accepted and a '.' is still read with ',' as the decimal character: "+1,2345"
// becomes 12345 and "-2.5" becomes -25000, each sent with its own five status queries; the
// declined save still reads the settings once.
TEST_F(CalibrationStepsTest, DirectCalibrationSendsBothValuesEachFollowedByItsWait) {
  host.fields[TField::kDirectZero] = "+1,2345";
  host.fields[TField::kDirectSpan] = "-2.5";
  host.decimalChar = ',';
  prompter.AnswerMessage(mrNo);
  Click(&TCalibrationSteps::btnCalDirectClick);
  EXPECT_EQ(host.sent, Join({{"LDN12345"}, Status("LDN", 5), {"LWN-25000"}, Status("LWN", 5)}));
  EXPECT_EQ(host.model.DirectZero, 12345);
  EXPECT_EQ(host.model.DirectSpan, -25000);
  EXPECT_EQ(host.settingsReads, 1);
}

// With no row selected the step stops at its message before anything is sent.
TEST_F(CalibrationStepsTest, LinearisationPointsAreSetAndClearedAndReadBack) {
  indicator.Feed("IAD1,2000,1;");
  prompter.AnswerMessage(mrOk);
  Click(&TCalibrationSteps::BtnLSetClick);
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("No linearisation point selected")});
  EXPECT_TRUE(host.sent.empty());

  prompter.Clear();
  // Row 2 is linearisation point 3; 100 at one decimal is 1000 display counts, sent as LIC3,1000
  // and read back with LIC?3.
  host.selectedRow = 2;
  host.decimals = 1;
  host.fields[TField::kLinWeight] = "100";
  prompter.AnswerMessage(mrYes);
  Click(&TCalibrationSteps::BtnLSetClick);
  EXPECT_EQ(host.sent, (std::vector<std::string>{"LIC3,1000", "LIC?3", "TDD1;"}));
  EXPECT_EQ(host.fields[TField::kLinWeight], "100.0");
  // 1000 counts of the full scale of 2000 fed by IAD1,2000,1 give 50 %.
  EXPECT_EQ(host.model.LinPercent[2], 50);
  EXPECT_EQ(host.model.LinWeight[2], 16000);
  // Setting a point refreshes the pages instead of reading all the settings.
  EXPECT_EQ(host.pagesRefreshed, 1);
  EXPECT_EQ(host.settingsReads, 0);

  host.sent.clear();
  prompter.AnswerMessage(mrNo);
  // Clearing sends LIC3; and reads back with LIC?3;, and declining the save sends no TDD1;.
  Click(&TCalibrationSteps::BtnLClearClick);
  EXPECT_EQ(host.sent, (std::vector<std::string>{"LIC3;", "LIC?3;"}));
  EXPECT_EQ(host.model.LinPercent[2], 0);
  EXPECT_EQ(host.model.LinWeight[2], 0);
  EXPECT_EQ(host.pagesRefreshed, 2);
}

TEST_F(CalibrationStepsTest, EveryStepWithTheLinkClosedSaysSoAndSendsNothing) {
  host.linkActive = false;
  // A selected row keeps the linearisation steps from stopping at their no-selection message, so
  // each of the seven steps is shown to stop at the link check.
  host.selectedRow = 0;
  for (auto step : {&TCalibrationSteps::BtnZeroClick, &TCalibrationSteps::BTnSpanClick,
                    &TCalibrationSteps::btnCalDirectClick, &TCalibrationSteps::BtnLSetClick,
                    &TCalibrationSteps::BtnLClearClick, &TCalibrationSteps::btnBackupCalClick,
                    &TCalibrationSteps::btnRestoreCalClick}) {
    prompter.AnswerMessage(mrOk);
    Click(step);
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("No instrument connected")});
    prompter.Clear();
  }
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(host.settingsReads, 0);
}

// A running streamed log is stopped with STP; before the step's own first command.
TEST_F(CalibrationStepsTest, AStreamedLogIsStoppedBeforeTheFirstRequest) {
  host.streaming = true;
  prompter.AnswerMessage(mrNo);
  Click(&TCalibrationSteps::BtnZeroClick);
  ASSERT_GE(host.sent.size(), 2u);
  EXPECT_EQ(host.sent[0], "STP;");
  EXPECT_EQ(host.sent[1], "LDN;");
}

TEST_F(CalibrationStepsTest, ClosingTheWindowWhileAStepWaitsEndsItQuietly) {
  indicator.SetCalibrationStatuses({1});
  // Once four commands are out, LDN; and three status queries, the hook aborts the engine as
  // closing the window would; the closing flag keeps it from aborting again on later pumps.
  host.duringPump = [&] {
    if (host.sent.size() == 4 && !host.closing) {
      host.closing = true;
      host.engine.Abort();
    }
  };
  Click(&TCalibrationSteps::BtnZeroClick);
  EXPECT_EQ(host.sent, Join({{"LDN;"}, Status("LDN", 3)}));
  // An aborted step ends with no box, not even the save question, and reads no settings.
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_EQ(host.settingsReads, 0);
}

// One W840 step in Direct mode: what it sends, the value the number dialog offers and the boxes
// that follow.
struct TAbsoluteCase {
  const char* name;
  void (TCalibrationSteps::*step)();
  std::optional<int32_t> typed;  // nothing: the dialog is cancelled
  std::vector<std::string> sent;
  // Each prompt shown in the number dialog, paired with the value the indicator reported and the
  // dialog offered.
  std::vector<std::pair<QString, int32_t>> asked;
  std::vector<QString> messages;  // a save question is answered No
};

void PrintTo(const TAbsoluteCase& c, std::ostream* os) { *os << c.name; }

class W840AbsoluteTest : public W840CalibrationStepsTest, public ::testing::WithParamInterface<TAbsoluteCase> {};

TEST_P(W840AbsoluteTest, OffersTheIndicatorsValueAndWritesWhatWasConfirmed) {
  const TAbsoluteCase& c = GetParam();
  Direct();
  host.absoluteAnswer = c.typed;
  // The save question is declined and every other box acknowledged, so a written value ends with
  // one settings read.
  for (std::size_t i = 0; i < c.messages.size(); ++i) prompter.AnswerMessage(c.messages[i] == kSaveQuestion ? mrNo : mrOk);
  Click(c.step);
  EXPECT_EQ(host.sent, c.sent);
  EXPECT_EQ(host.asked, c.asked);
  EXPECT_EQ(prompter.Messages(), c.messages);
  // Only a written value leads to the save question, so its presence tells whether the settings
  // were read.
  const bool written = !c.messages.empty() && c.messages.back() == kSaveQuestion;
  EXPECT_EQ(host.settingsReads, written ? 1 : 0);
  // Two commands mean a read and then a write; the write is given a timeout of 200.
  if (c.sent.size() == 2) {
    EXPECT_EQ(host.timeoutOf[c.sent.back()], 200);
  }
}

const QString kZeroPrompt = QStringLiteral("Enter Zero Signal");
const QString kSpanPrompt = QStringLiteral("Enter Fullscale Span Signal");

// Zero reads VAL? and span LWT? for the value to offer; a cancelled dialog writes nothing, and a
// value the indicator refuses (32001) ends with its error and no save question.
INSTANTIATE_TEST_SUITE_P(
    Cases, W840AbsoluteTest,
    ::testing::Values(
        TAbsoluteCase{"ZeroConfirmed", &TCalibrationSteps::BtnZeroClick, -2500, {"VAL?", "LDW-2500"},
                      {{kZeroPrompt, 12345}}, {kSaveQuestion}},
        TAbsoluteCase{"ZeroCancelled", &TCalibrationSteps::BtnZeroClick, std::nullopt, {"VAL?"},
                      {{kZeroPrompt, 12345}}, {"mV/V zero calibration cancelled"}},
        TAbsoluteCase{"ZeroRefused", &TCalibrationSteps::BtnZeroClick, 32001, {"VAL?", "LDW32001"},
                      {{kZeroPrompt, 12345}}, {"Writing mV/V zero calibration value failed: the indicator refused it."}},
        TAbsoluteCase{"SpanConfirmed", &TCalibrationSteps::BTnSpanClick, 21000, {"LWT?", "LWT21000"},
                      {{kSpanPrompt, 20000}}, {kSaveQuestion}},
        TAbsoluteCase{"SpanCancelled", &TCalibrationSteps::BTnSpanClick, std::nullopt, {"LWT?"},
                      {{kSpanPrompt, 20000}}, {"mV/V span calibration cancelled"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With the indicator silent the reading fails, so no value is offered and the only box is the
// not-responding message.
TEST_F(W840CalibrationStepsTest, AnUnansweredReadingAsksNothing) {
  Direct();
  indicator.SetFaults({.silent = true});
  prompter.AnswerMessage(mrOk);
  Click(&TCalibrationSteps::BtnZeroClick);
  EXPECT_EQ(prompter.Messages(), (std::vector<QString>{"Instrument Not Responding"}));
  EXPECT_TRUE(host.asked.empty());
}

// Outside "Direct" the W840 weighs: the same mode decides whatever the page shows.
TEST_F(W840CalibrationStepsTest, OutsideDirectZeroAndSpanWeigh) {
  indicator.SetCalibrationBusyPolls(0);
  prompter.AnswerMessage(mrNo);
  // Outside Direct the zero is LDW; and the span CWT then LWT;, each followed by five status
  // queries and neither asking for a number.
  Click(&TCalibrationSteps::BtnZeroClick);
  prompter.AnswerMessage(mrNo);
  Click(&TCalibrationSteps::BTnSpanClick);
  EXPECT_EQ(host.sent, Join({{"LDW;"}, Status("LDW", 5), {"CWT3000", "LWT;"}, Status("LWT", 5)}));
  EXPECT_TRUE(host.asked.empty());
}

TEST_F(W840CalibrationStepsTest, DirectValuesAreWrittenWithoutAStatusWait) {
  // In Direct the W840 writes LDW and LWT with no status queries between them, each with a timeout
  // of 200, and reads the settings once after the declined save.
  Direct();
  host.fields[TField::kDirectZero] = "1.2345";
  host.fields[TField::kDirectSpan] = "2.5";
  prompter.AnswerMessage(mrNo);
  Click(&TCalibrationSteps::btnCalDirectClick);
  EXPECT_EQ(host.sent, (std::vector<std::string>{"LDW12345", "LWT25000"}));
  EXPECT_EQ(host.timeoutOf["LDW12345"], 200);
  EXPECT_EQ(host.timeoutOf["LWT25000"], 200);
  EXPECT_EQ(indicator.Setting("LWT1"), "LWT1,25000");
  EXPECT_EQ(host.settingsReads, 1);
}

// The W840's span does not check the link first: its first request fails instead.
TEST_F(W840CalibrationStepsTest, ASpanWithTheLinkClosedFailsAtItsFirstRequest) {
  // The first click is outside Direct and the second after Direct(): each fails at its first
  // request with its own message, and nothing is sent.
  host.linkActive = false;
  prompter.AnswerMessage(mrOk);
  Click(&TCalibrationSteps::BTnSpanClick);
  Direct();
  prompter.AnswerMessage(mrOk);
  Click(&TCalibrationSteps::BTnSpanClick);
  EXPECT_EQ(prompter.Messages(), (std::vector<QString>{"Setting calibration weight failed",
                                                       "Reading mV/V span calibration value failed"}));
  EXPECT_TRUE(host.sent.empty());
}

TEST_F(CalibrationBackupTest, ARestoreSendsBackTheBlocksOfTheBackupInOrder) {
  std::vector<std::string> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back("BCA" + Block(i) + ";");
  Backup(File("scale.cal"));
  // A backup alone asks nothing and reads no settings.
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_EQ(host.settingsReads, 0);

  host.sent.clear();
  // The restore sends BCA0 to BCA4 in order, then TDD1; after Yes, and reads the settings once.
  Restore(File("scale.cal"), {mrYes});
  EXPECT_EQ(RestoreCommands(), blocks);
  EXPECT_EQ(host.sent.back(), "TDD1;");
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{kSaveQuestion});
  EXPECT_EQ(host.settingsReads, 1);
}

TEST_F(CalibrationBackupTest, EachDifferenceIsAskedAboutInTurnAndANoSendsNothing) {
  Backup(File("scale.cal"));
  Edit(File("scale.cal"), "CalData", "Checksum", QStringLiteral("12"));
  Edit(File("scale.cal"), "Header", "IndicatorVersion", QStringLiteral("9.99"));
  Edit(File("scale.cal"), "Header", "IndicatorSerialNo", QStringLiteral("OTHER"));
  const std::vector<QString> questions = {QStringLiteral("Stored checksum is incorrect. Continue?"),
                                          QStringLiteral("Indicator software version is different. Continue?"),
                                          QStringLiteral("NQ3752 serial number is different. Continue?")};
  // The checksum, version and serial questions come in that fixed order; each case answers the
  // earlier ones Yes and the one at index no with No, so the boxes stop there and nothing is sent.
  for (std::size_t no = 0; no < questions.size(); ++no) {
    host.sent.clear();
    prompter.Clear();
    prompter.AnswerFile(File("scale.cal"));
    for (std::size_t i = 0; i < no; ++i) prompter.AnswerMessage(mrYes);
    prompter.AnswerMessage(mrNo);
    Click(&TCalibrationSteps::btnRestoreCalClick);
    EXPECT_EQ(prompter.Messages(), std::vector<QString>(questions.begin(), questions.begin() + long(no) + 1));
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(host.settingsReads, 0);
  }
}

// A backup is a whole calibration or none: over an older file it leaves nothing of it.
TEST_F(CalibrationBackupTest, ABackupOverAnOlderOneLeavesNothingOfIt) {
  Backup(File("scale.cal"));
  // A section added by hand to the old file must not survive the second backup.
  Edit(File("scale.cal"), "Notes", "Left", QStringLiteral("by hand"));
  indicator.Feed("LDN1234;");
  Backup(File("scale.cal"));
  const TMemIniFile ini(File("scale.cal"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Notes")));
  // CalData holds exactly the five blocks and the checksum, nothing left over from the earlier
  // file.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("CalData")),
            (QStringList{"BCA0", "BCA1", "BCA2", "BCA3", "BCA4", "Checksum"}));
  EXPECT_EQ(ini.ReadString(QStringLiteral("CalData"), QStringLiteral("BCA1"), {}).toStdString(), Block(1));
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(CalibrationBackupTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneStaysWhole) {
  Backup(File("scale.cal"));
  const QByteArray before = Read(File("scale.cal"));
  ASSERT_FALSE(before.isEmpty());
  // The folder refuses the temporary file the backup is written to first.
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
  // The owner loses write permission on the folder, so the temporary file the backup writes first
  // cannot be created.
  QFile::setPermissions(dir.path(), readOnly);
  {
    // Running unprivileged keeps a run as root from writing through the folder's permissions.
    TUnprivileged user;
    ASSERT_TRUE(user.Active());
    Backup(File("scale.cal"), {mrOk});
  }
  // Write permission comes back so the folder and its file can be removed afterwards.
  QFile::setPermissions(dir.path(), readOnly | QFile::WriteOwner);
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_TRUE(prompter.Messages()[0].startsWith(QStringLiteral("Calibration file ") + File("scale.cal") +
                                                " cannot be written ("));
  EXPECT_EQ(Read(File("scale.cal")), before);
  // The failed write leaves only the old scale.cal in the folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"scale.cal"}) << "no temporary file is left";
}

// A block goes out as it stands: one that is not as a backup writes it (a
// command of its own, a frame mark, no hexadecimal words, another block's number,
// a character outside them) is refused before anything is sent.
TEST_F(CalibrationBackupTest, ABlockNotAsABackupWritesItIsNeverSent) {
  Backup(File("scale.cal"));
  const QByteArray good = Read(File("scale.cal"));
  // Block 1 is spoiled in turn by an embedded command, a control character, a non-hexadecimal
  // digit, missing words, another block's number, a Latin-1 letter and an empty word.
  for (const char* value : {"1,0000;TDD1", "1,\x02" "0000", "1,12G4", "1,", "1", "2,0000", "1,00\xe9" "0", "1,,0000"}) {
    // Each case spoils a good file: a file holding a control character is no text
    // the ini class would write back.
    Write(File("scale.cal"), good);
    // The good file is written back first, so each case spoils only BCA1.
    TMemIniFile ini(File("scale.cal"));
    ini.WriteString(QStringLiteral("CalData"), QStringLiteral("BCA1"), QString::fromLatin1(value));
    ASSERT_TRUE(ini.UpdateFile());
    host.sent.clear();
    prompter.Clear();
    Restore(File("scale.cal"), {mrOk});
    // The bad block is reported before any question is asked.
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{"Calibration file " + File("scale.cal") +
                                                        " cannot be restored: block 1 is not as a backup writes it. "
                                                        "Nothing was sent."})
        << value;
    EXPECT_TRUE(host.sent.empty()) << value;
  }
}

TEST_F(CalibrationBackupTest, CancellingTheFileDialogsEndsTheStepsQuietly) {
  // Backup and Restore given an empty name end as a cancelled dialog would: the two file dialogs
  // are the only prompts, and nothing is sent or read.
  Backup(QString());
  Restore(QString());
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(host.settingsReads, 0);
  EXPECT_EQ(prompter.Prompts().size(), 2u);
}

}  // namespace
