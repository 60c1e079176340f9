// The Calibration page of the real main window against the simulated indicator over
// TCP on 127.0.0.1: what each step puts on the wire, what the technician is asked
// and told, and what the page shows afterwards. With VIEWER_SNAPSHOT_DIR set, a
// picture of the page after a read with a linearisation point set is written there.
#include <QApplication>
#include <cstdlib>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "mimic/voxMimicDisp.h"
#include "platform/inifile.h"
#include "tests/mainwindow/fixture/calibration_fixture.h"

namespace {

// Fixture for the W830 program's Calibration page. SelectPoint and Row address the linearisation
// list by zero-based index, while the list text numbers its points from 1, so Row(2) is point
// "3:".
class TCalibrationViewerTest : public TCalibrationPageFixture {
 protected:
  TCalibrationViewerTest() : TCalibrationPageFixture(kW830Program) {}
  // Clicks the centre of the row's visual rectangle, so the page receives a real mouse pick. The
  // clear test further down shows that a row merely made current by tabbing does not count as
  // picked.
  void SelectPoint(int row) {
    auto& list = Control<QListWidget>(*window, "LBxLCal");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
  }
  QString Row(int row) { return Control<QListWidget>(*window, "LBxLCal").item(row)->text(); }
};

TEST_F(TCalibrationViewerTest, ThePanelKeepsTheDisplayPagesProportionsAtAnyWindowSize) {
  ConnectReadAndShowCalibration();
  TVoxMimicDisp& panel = window->CalMimic();
  // 140:65, to the pixel that the division rounds away.
  auto proportioned = [&] {
    // 140:65 allows for the height being rounded. Width 700 needs height 325 exactly. Width 701
    // with height 325 gives 45565 - 45500 = 65, which is under 140 and passes.
    return panel.isVisible() && panel.width() > 100 && std::abs(panel.width() * 65 - panel.height() * 140) < 140;
  };
  // One size is wide and short, another narrow and tall, so the ratio must hold whichever side
  // bounds the panel.
  for (const QSize size : {QSize(960, 680), QSize(1400, 600), QSize(500, 900)}) {
    window->resize(size);
    // The resize is applied through events, so the check waits for the window to reach the
    // requested width. On failure, the panel's actual size is printed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->width() == size.width() && proportioned(); }, kWaitMs))
        << size.width() << "x" << size.height() << ": " << panel.width() << "x" << panel.height();
  }
}

TEST_F(TCalibrationViewerTest, AZeroThatRunsBusyThenDoneIsSavedOnYesAndTheSettingsAreReadAgain) {
  ConnectReadAndShowCalibration();
  // Two busy polls make seven LDN? polls here, against the five a plain zero sends in the log
  // test.
  indicator.SetCalibrationBusyPolls(2);
  // Yes to the save question sends TDD1, which counts as one save on the indicator, and is
  // followed by a fresh settings read.
  prompter.AnswerMessage(mrYes);
  AnswerTraffic();
  Click("BtnZero");
  EXPECT_EQ(SentUntilTheRead(),
            (std::vector<std::string>{"LDN"} + Repeat("LDN?", 7) + std::vector<std::string>{"TDD1", FirstReadQuery()}));
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{kSaveQuestion});
  EXPECT_EQ(indicator.Saves(), 1);
  // The read after the save leaves the window in sync and back on calibration polling.
  EXPECT_TRUE(window->InSync());
  EXPECT_EQ(window->PollMode(), pmCalibration);
  ExpectIdle();
}

TEST_F(TCalibrationViewerTest, AnErrorCodeIsShownAndTheSaveQuestionStillFollows) {
  ConnectReadAndShowCalibration();
  indicator.SetCalibrationBusyPolls(1);
  // Error 101 is reported on the poll after the single busy one. So only two LDN? polls go out,
  // and the error box comes before the save question.
  indicator.SetCalibrationError(101);
  // Answers are used in order: OK closes the error box, and No declines the save, so no TDD1 is
  // sent.
  prompter.AnswerMessage(mrOk);
  prompter.AnswerMessage(mrNo);
  AnswerTraffic();
  Click("BtnZero");
  EXPECT_EQ(prompter.Messages(),
            (std::vector<QString>{
                QStringLiteral("Calibration Error: 101: Zero Too High (> 3 mV/V) Or Too Low (< -3 mV/V)"),
                kSaveQuestion}));
  EXPECT_EQ(SentUntilTheRead(), (std::vector<std::string>{"LDN", "LDN?", "LDN?", FirstReadQuery()}));
  EXPECT_EQ(indicator.Saves(), 0);
  ExpectIdle();
}

TEST_F(TCalibrationViewerTest, ASpanSendsTheTypedWeightInDisplayCounts) {
  // The last field sets the display's decimals: with two, 12.5 goes out as 1250 counts.
  indicator.Feed("IAD1,4000,2;");
  ConnectReadAndShowCalibration();
  // The field is checked on leaving it, as the settings pages' weights are.
  Type("EdtCalWeight", QStringLiteral("0.05"));
  prompter.AnswerMessage(mrOk);
  // Leaving the field runs the check. 0.05 is below the 0.10 minimum, so the range box appears and
  // nothing is sent.
  Focus("edtCalDirectZero");
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("Out of Range: (0.10 to 9999.99)")});
  prompter.Clear();
  Type("EdtCalWeight", QStringLiteral("12.5"));
  prompter.AnswerMessage(mrNo);
  AnswerTraffic();
  Click("BTnSpan");
  EXPECT_EQ(SentUntilTheRead(),
            (std::vector<std::string>{"CWT1250", "LWN"} + Repeat("LWN?", 5) + std::vector<std::string>{FirstReadQuery()}));
  // After the step, the field is rewritten at the display's two decimals.
  EXPECT_EQ(Control<QLineEdit>(*window, "EdtCalWeight").text(), QStringLiteral("12.50"));
  ExpectIdle();
}

TEST_F(TCalibrationViewerTest, DirectValuesAreSentEachWithItsWait) {
  ConnectReadAndShowCalibration();
  // Direct values are sent as ten-thousandths of a mV/V: 1.2345 becomes LDN12345 and 2.5 becomes
  // LWN25000.
  Type("edtCalDirectZero", QStringLiteral("1.2345"));
  Type("edtCalDirectSpan", QStringLiteral("2.5"));
  prompter.AnswerMessage(mrNo);
  AnswerTraffic();
  Click("btnCalDirect");
  // The zero goes first and its five polls finish before the span is written.
  EXPECT_EQ(SentUntilTheRead(), (std::vector<std::string>{"LDN12345"} + Repeat("LDN?", 5) +
                                 std::vector<std::string>{"LWN25000"} + Repeat("LWN?", 5) +
                                 std::vector<std::string>{FirstReadQuery()}));
  // The indicator ends up holding the span written by the step.
  EXPECT_EQ(indicator.Setting("LWN"), "LWN25000");
  ExpectIdle();
}

// The typed decimal is rounded as written: a half goes to the even count.
TEST_F(TCalibrationViewerTest, DirectValuesAtAHalfAreSentRoundedToTheEvenCount) {
  ConnectReadAndShowCalibration();
  // 0.00015 is 1.5 counts, which rounds to the even 2. 0.00305 is 30.5 counts, which rounds to 30.
  Type("edtCalDirectZero", QStringLiteral("0.00015"));
  Type("edtCalDirectSpan", QStringLiteral("0.00305"));
  prompter.AnswerMessage(mrNo);
  AnswerTraffic();
  Click("btnCalDirect");
  EXPECT_EQ(SentUntilTheRead(), (std::vector<std::string>{"LDN2"} + Repeat("LDN?", 5) +
                                 std::vector<std::string>{"LWN30"} + Repeat("LWN?", 5) +
                                 std::vector<std::string>{FirstReadQuery()}));
  ExpectIdle();
}

TEST_F(TCalibrationViewerTest, DirectValuesOutOfRangeAreRefusedWithTheirOwnMessage) {
  ConnectReadAndShowCalibration();
  // Each case breaks one limit: either value outside ±3.2 mV/V, or zero equal to span. Each
  // expects the box specific to that limit.
  const struct {
    const char* zero;
    const char* span;
    const char* message;
  } cases[] = {
      {"3.3", "1", "Zero mV/V value error. Calibration failed because direct zero value too big. Must be <= 3.2mV/V"},
      {"-3.3", "1",
       "Zero mV/V value error. Calibration failed because direct zero value too small. Must be >= -3.2mV/V"},
      {"0", "3.3", "Span mV/V value error. Calibration failed because direct span value too big. Must be <= 3.2mV/V"},
      {"0", "-3.3",
       "Span mV/V value error. Calibration failed because direct span value too small. Must be >= -3.2mV/V"},
      {"3.2", "3.2", "Calibration failed because span and zero mV/V values cannot be equal."},
  };
  for (const auto& c : cases) {
    Type("edtCalDirectZero", QString::fromLatin1(c.zero));
    Type("edtCalDirectSpan", QString::fromLatin1(c.span));
    // Every refusal is a single box, answered OK before the next case is typed.
    prompter.AnswerMessage(mrOk);
    Click("btnCalDirect");
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{QString::fromLatin1(c.message)}) << c.zero << " " << c.span;
    prompter.Clear();
  }
  // None of the five cases puts a command on the wire.
  EXPECT_TRUE(SentCommands().empty());
  ExpectIdle();
}

TEST_F(TCalibrationViewerTest, ALinearisationPointSetAndClearedIsReadBackIntoTheList) {
  // One display decimal, so a weight of 100 is 1000 counts.
  indicator.Feed("IAD1,4000,1;");
  ConnectReadAndShowCalibration();
  EXPECT_EQ(Row(2), QStringLiteral("3:"));
  SelectPoint(2);
  Type("EdtLCalWeight", QStringLiteral("100"));
  // Return rewrites the field at the display's one decimal.
  QTest::keyClick(&Control<QLineEdit>(*window, "EdtLCalWeight"), Qt::Key_Return);
  EXPECT_EQ(Control<QLineEdit>(*window, "EdtLCalWeight").text(), QStringLiteral("100.0"));
  // Yes to the save question adds TDD1 after the point's read-back.
  prompter.AnswerMessage(mrYes);
  Click("BtnLSet");
  // The point is written as LIC3 with 1000 counts, then read back alone with LIC?3. No full
  // settings read follows.
  EXPECT_EQ(SentCommands(), (std::vector<std::string>{"LIC3,1000", "LIC?3", "TDD1"}));
  // The weight shows one place more than the display: 1000 counts at one decimal is 100.0, shown
  // as 100.00.
  EXPECT_EQ(Row(2), QStringLiteral("3:   25%   100.00 kg"));
  // Only the point was read back, so the window stays out of sync after the save.
  EXPECT_FALSE(window->InSync());

  // Another unit picked on the Build page relabels the page and its list.
  ShowPage("TSSettings");
  auto& units = Control<QComboBox>(*window, "CBxUnits");
  units.setFocus();
  // The down key moves the combo one entry, which the next assertion requires to be lb. The
  // relabelling checks below depend on that.
  QTest::keyClick(&units, Qt::Key_Down);
  ASSERT_EQ(units.currentText(), QStringLiteral("lb"));
  prompter.AnswerMessage(mrNo);  // the unsent change is not sent now
  ShowPage("TSCal");
  // The row keeps its counts; only the unit label follows the Build page.
  EXPECT_EQ(Row(2), QStringLiteral("3:   25%   100.00 lb"));
  EXPECT_EQ(Control<QLabel>(*window, "lblLCalWeightUnits").text(), QStringLiteral("lb"));
  EXPECT_EQ(Control<QLabel>(*window, "lblCalWeightUnits").text(), QStringLiteral("lb"));

  // The log is cleared so that only the clear's own commands are compared.
  indicator.ClearLog();
  // No to the save question that follows the clear, so no TDD1 is sent.
  prompter.AnswerMessage(mrNo);
  Click("BtnLClear");
  EXPECT_EQ(SentCommands(), (std::vector<std::string>{"LIC3", "LIC?3"}));
  EXPECT_EQ(Row(2), QStringLiteral("3:"));
  // The cleared point stays the current row.
  EXPECT_EQ(Control<QListWidget>(*window, "LBxLCal").currentRow(), 2);
  ExpectIdle();
}

// Clearing touches the indicator's calibration at once: only a point the technician
// picked is cleared, not the row the list makes current when tabbed into.
TEST_F(TCalibrationViewerTest, ClearWithoutAPickedPointSaysSoAndSendsNothing) {
  ConnectReadAndShowCalibration();
  auto& list = Control<QListWidget>(*window, "LBxLCal");
  // The window must be active for the tab focus to take, so the test waits for the list to report
  // focus.
  window->activateWindow();
  list.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }, kWaitMs));
  // Run twice, refocusing by tab after each box, so a row made current by either focus still
  // counts as no pick.
  for (int i = 0; i < 2; ++i) {
    prompter.AnswerMessage(mrOk);
    Click("BtnLClear");
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("No linearisation point selected")});
    prompter.Clear();
    list.setFocus(Qt::TabFocusReason);
  }
  EXPECT_EQ(SentCommands(), std::vector<std::string>{});
  ExpectIdle();
}

// The step ends without a box of its own: the window's message names the link.
TEST_F(TCalibrationViewerTest, ALinkThatClosesBeforeTheStepsFirstRequestSendsNothing) {
  ConnectReadAndShowCalibration();
  prompter.AnswerMessage(mrOk);
  // The server drops 100 ms after the click has started the step. The one OK answers the window's
  // link box.
  QTimer::singleShot(100, window.get(), [this] { server.DropConnections(); });
  Click("BtnZero");
  // The drop arrives asynchronously, so the test waits until the box has taken its answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.AllAnswersUsed(); }, kWaitMs));
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{QStringLiteral("The connection to 127.0.0.1:%1 was closed by the indicator.").arg(port)});
  EXPECT_TRUE(SentCommands().empty());
  ExpectIdle();
}

TEST_F(TCalibrationViewerTest, AStreamedLogIsStoppedBeforeTheStepTalksToTheIndicator) {
  ConnectReadAndShowCalibration();
  ShowPage("TSLog");
  prompter.AnswerDialog([](QDialog& dialog) {
    // Index 0 is the fastest rate, so the stream is running before the step begins.
    Control<QComboBox>(dialog, "CBLogRate").setCurrentIndex(0);  // as fast as the indicator streams
    return static_cast<int>(mrOk);
  });
  Click("BtnStart");
  ASSERT_TRUE(QTest::qWaitFor([&] { return indicator.Streaming(); }, kWaitMs));
  ShowPage("TSCal");
  indicator.ClearLog();
  prompter.AnswerMessage(mrNo);
  AnswerTraffic();
  Click("BtnZero");
  EXPECT_EQ(SentUntilTheRead(),
            (std::vector<std::string>{"STP", "LDN"} + Repeat("LDN?", 5) + std::vector<std::string>{FirstReadQuery()}));
  EXPECT_FALSE(indicator.Streaming());
  // Stopping the stream also turns the window's log mode off.
  EXPECT_EQ(window->LogMode(), lmOff);
}

TEST_F(TCalibrationViewerTest, ClosingTheWindowWhileAStepWaitsEndsItWithoutAnotherWord) {
  ConnectReadAndShowCalibration();
  // The step keeps polling, so the window can be closed while the step waits.
  indicator.SetCalibrationStatuses({1});
  std::size_t sentAtClose = 0;
  // Closed once the step polls the indicator's status.
  QTimer watch;
  // Checks the sent commands every 10 ms. Two LDN? polls show the step is in its wait, so the
  // window is closed there and the count reached on the indicator is recorded.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const std::vector<std::string> sent = SentCommands();
    if (std::count(sent.begin(), sent.end(), "LDN?") < 2) return;
    watch.stop();
    window->close();
    server.CatchUp();
    sentAtClose = indicator.Commands().size();
  });
  watch.start(10);
  Click("BtnZero");
  // The count is read after Click returns, so the close must have happened while the click was
  // still being handled.
  EXPECT_GT(sentAtClose, 0u);
  server.CatchUp();
  // After the close, the indicator receives no further command.
  EXPECT_EQ(indicator.Commands().size(), sentAtClose);
  EXPECT_TRUE(prompter.Prompts().empty());
  // No box appears, the step is no longer running, and any wait cursor has been removed.
  EXPECT_FALSE(window->CalibrationSteps().Running());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TCalibrationViewerTest, ABackupRestoresItsBlocksInOrderAndAnEditedOneIsQuestioned) {
  ConnectReadAndShowCalibration();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("scale.cal"));
  // The blocks the restore sends are taken from the indicator before the log is cleared.
  const std::vector<std::string> blocks = CalBlocks();
  indicator.ClearLog();
  prompter.AnswerFile(file);
  Click("btnBackupCal");
  // The backup reads blocks 0 to 4 in order.
  EXPECT_EQ(SentCommands(), (std::vector<std::string>{"BCA?0", "BCA?1", "BCA?2", "BCA?3", "BCA?4"}));

  indicator.ClearLog();
  prompter.AnswerFile(file);
  prompter.AnswerMessage(mrYes);
  AnswerTraffic();
  Click("btnRestoreCal");
  EXPECT_EQ(SentUntilTheRead(), (blocks + std::vector<std::string>{"TDD1", FirstReadQuery()}));
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{kSaveQuestion});

  TMemIniFile ini(file);
  // Overwriting block 1 without changing the stored checksum makes the restore ask. Answering No
  // means nothing is sent.
  ini.WriteString(QStringLiteral("CalData"), QStringLiteral("BCA1"), QStringLiteral("1,0000,0001"));
  ASSERT_TRUE(ini.UpdateFile());
  indicator.ClearLog();
  prompter.Clear();
  prompter.AnswerFile(file);
  prompter.AnswerMessage(mrNo);
  Click("btnRestoreCal");
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("Stored checksum is incorrect. Continue?")});
  EXPECT_TRUE(SentCommands().empty());
  ExpectIdle();
}

// The header keeps each text as the file gives it back; blanks around the
// indicator's ID are no reason to ask whether it is another indicator.
TEST_F(TCalibrationViewerTest, ABackupRestoresOntoItsOwnIndicatorWhoseIdHasOuterBlanksWithoutAsking) {
  // The indicator's ID is given blanks on both sides. The reply "0\r\n" acknowledges the setting.
  ASSERT_EQ(indicator.Feed("IDN\" Scale 1 \";"), "0\r\n");
  ConnectReadAndShowCalibration();
  ASSERT_EQ(window->WorkingData().InstrumentID, " Scale 1 ");
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("scale.cal"));
  prompter.AnswerFile(file);
  Click("btnBackupCal");

  const std::vector<std::string> blocks = CalBlocks();
  indicator.ClearLog();
  prompter.AnswerFile(file);
  // This No answers only the save question; no question about another indicator appears.
  prompter.AnswerMessage(mrNo);
  AnswerTraffic();
  Click("btnRestoreCal");
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{kSaveQuestion});
  // No TDD1 is sent, because the save was declined.
  EXPECT_EQ(SentUntilTheRead(), blocks + std::vector<std::string>{FirstReadQuery()});
  ExpectIdle();
}

// One place more than the display's five decimals: the tenth of a count goes
// behind them, for a point below zero as well.
TEST_F(TCalibrationViewerTest, AtFiveDecimalsTheLinearisationRowsShowTheirWeights) {
  indicator.Feed("IAD1,4000,5;LIC3,1000;LIC4,-1;");
  Connect();
  ReadSettings();
  ShowPage("TSCal");
  // At five decimals, 1000 counts is 0.01000, shown with one more place as 0.010000. One count
  // below zero is shown as -0.000010.
  EXPECT_EQ(Row(2), QStringLiteral("3:   25%   0.010000 kg"));
  EXPECT_EQ(Row(3), QStringLiteral("4:   -1%   -0.000010 kg"));
}

TEST_F(TCalibrationViewerTest, ThePageAfterAReadShowsItsLinearisationPoints) {
  indicator.Feed("IAD1,4000,1;LIC3,1000;LIC7,3000;");
  indicator.SetWeight(123.4);
  Connect();
  ReadSettings();
  ShowPage("TSCal");
  EXPECT_EQ(Row(0), QStringLiteral("1:"));
  EXPECT_EQ(Row(2), QStringLiteral("3:   25%   100.00 kg"));
  EXPECT_EQ(Row(6), QStringLiteral("7:   75%   300.00 kg"));
  // The list holds ten rows; rows for points the indicator has not set show only their number.
  EXPECT_EQ(Control<QListWidget>(*window, "LBxLCal").count(), 10);
  // A read leaves no point picked.
  EXPECT_TRUE(Control<QListWidget>(*window, "LBxLCal").selectedItems().isEmpty());
  EXPECT_EQ(Control<QLineEdit>(*window, "EdtCalWeight").text(), QStringLiteral("300.0"));
  const std::string weight = indicator.Display();
  // The test waits until the mimic shows the same text as the indicator's display.
  ASSERT_TRUE(QTest::qWaitFor([&] { return MimicShows(window->CalMimic(), weight); }, kWaitMs));
  // A fixed size keeps the picture independent of the test's starting window size.
  window->resize(760, 640);
  QApplication::processEvents();
  KeepPicture(window->grab().toImage(), "W830_830-calibration.png");
}

}  // namespace
