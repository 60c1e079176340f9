// Reading and writing settings with the real main window against the simulated
// indicator over TCP on 127.0.0.1: what the pages show, what goes on the wire and in
// which order, and the status line's sync colour.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <algorithm>

#include "mainwindow/settings/settingspages.h"
#include "mainwindow/window/statuspanel.h"
#include "protocol/database.h"
#include "tests/mainwindow/fixture/viewer_fixture.h"
#include "tests/support/person_input.h"

namespace {

// Viewer fixture with helpers for settings transfers against a W830 model.
class TSettingsViewerTest : public TViewerTest {
 protected:
  // The queries a fresh W830 model builds (prefixes discarded); a write sends these before any
  // change.
  static std::vector<std::string> BaseQueries() {
    std::vector<std::string> queries, prefixes;
    w830::Tdata7400().BuildQueries(false, queries, prefixes);
    return queries;
  }
  // Paired with InSync() in the tests, since the panel's colour should follow the sync state.
  bool StatusRed() { return Control<TStatusLinePanel>(*window, "StatusPanel2").DrawnRed(); }
};

TEST_F(TSettingsViewerTest, ReadFillsEveryPageWithTheIndicatorsValues) {
  // Each line is fed to the simulator before connecting and must be accepted with "0\r\n", so the
  // read finds these values.
  for (const char* line : {"IDN\"Scale 4\"", "IAD1,9000,2,3,1,50,1", "ENU1", "PST2,\"Hello, world\"", "ICR60"})
    ASSERT_EQ(indicator.Feed(std::string(line) + ";"), "0\r\n") << line;
  Connect();
  ReadSettings();

  auto& pages = window->SettingsPages();
  EXPECT_EQ(Control<QLineEdit>(pages, "EdtID").text(), "Scale 4");
  EXPECT_EQ(Control<QLineEdit>(pages, "EdtFS1").text(), "90.00");
  // ENU1 appears as entry 1, and the header memo shows PST2's text on the second of its lines.
  EXPECT_EQ(Control<QComboBox>(pages, "CBxUnits").currentIndex(), 1);
  EXPECT_EQ(Control<QComboBox>(pages, "cbxFilter").currentText(), "60");
  EXPECT_EQ(Control<QPlainTextEdit>(pages, "MemoHeader").toPlainText(), "\nHello, world\n\n\n\n");
  auto& main = Control<QTabWidget>(*window, "PgCMain");
  EXPECT_TRUE(main.isTabVisible(main.indexOf(&Control<QWidget>(*window, "TSSettings"))));
  // Every setting survives the pages: storing them back leaves nothing unsent.
  ShowPage("TSSettings");
  ShowPage("TSDisplay");
  EXPECT_TRUE(window->InSync());
  EXPECT_FALSE(StatusRed());
  // No line set a serial number, so this is the simulator's own.
  EXPECT_EQ(window->WorkingData().SerialNumber, "SIM00001");
}

TEST_F(TSettingsViewerTest, WriteOfAProtectedChangeSendsOnlyItBehindThePasscode) {
  indicator.SetPasscode("1234");
  Connect();
  ReadSettings();
  ShowPage("TSSettings");
  auto& units = Control<QComboBox>(window->SettingsPages(), "CBxUnits");
  // Chooses whichever of entries 1 and 2 is not current, so the units always change.
  const int newUnits = units.currentIndex() == 1 ? 2 : 1;
  ChooseEntry(units, newUnits);
  ShowPage("TSDisplay");
  EXPECT_FALSE(window->InSync());
  EXPECT_TRUE(StatusRed());

  // Clearing the log leaves only the write's commands in SentCommands.
  indicator.ClearLog();
  // Queued in the order the write asks for them: a traffic dialog, the passcode prompt, then a
  // second traffic dialog.
  AnswerTraffic();
  AnswerPasscode("1234");
  AnswerTraffic();
  Control<QAction>(*window, "WriteSettings1").trigger();

  std::vector<std::string> expected = BaseQueries();
  // After the base queries: passcode check, unlock with 1234, the one changed line, then PCD and
  // TDD1; nothing unchanged is sent.
  for (const std::string& c : std::vector<std::string>{"PCD?", "PCD1234", "ENU" + std::to_string(newUnits), "PCD", "TDD1"})
    expected.push_back(c);
  EXPECT_EQ(SentCommands(), expected);
  EXPECT_EQ(indicator.Setting("ENU"), "ENU" + std::to_string(newUnits));
  EXPECT_EQ(indicator.Saves(), 1);
  EXPECT_EQ(window->InstrumentData().Units, newUnits);
  EXPECT_TRUE(window->InSync());
  EXPECT_FALSE(StatusRed());
  EXPECT_EQ(window->PollMode(), pmDisplay);
}

TEST_F(TSettingsViewerTest, TransfersAndPasscodesReuseTheDialogsMadeAtStartAndThePasscodeStartsEmpty) {
  QStringList made;
  for (const QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) made << dialog->objectName();
  // These five dialogs exist as direct children right after start-up, before any transfer.
  EXPECT_EQ(made, QStringList({"FrmLogDialog", "FrmTraffic", "frmAbout", "FrmChartSetup", "FrmPasscode"}));

  indicator.SetPasscode("1234");
  std::vector<QDialog*> traffic;
  // Shows the real dialog and waits until it closes itself, so its own steps do the traffic and
  // its result is returned.
  auto answerTraffic = [&] {
    prompter.AnswerDialog([&](QDialog& dialog) {
      traffic.push_back(&dialog);
      dialog.show();
      EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kWaitMs));
      return dialog.result();
    });
  };
  std::vector<QDialog*> passcode;
  std::vector<QString> passcodeShown;
  Connect();
  answerTraffic();
  Control<QAction>(*window, "ReadSettings1").trigger();
  // Two writes in a row, each with a real units change, so a passcode typed in the first write
  // could still be in the dialog for the second.
  for (int write = 0; write < 2; ++write) {
    ShowPage("TSSettings");
    auto& units = Control<QComboBox>(window->SettingsPages(), "CBxUnits");
    ChooseEntry(units, units.currentIndex() == 1 ? 2 : 1);
    ShowPage("TSDisplay");
    answerTraffic();
    prompter.AnswerDialog([&](QDialog& dialog) {
      passcode.push_back(&dialog);
      auto& edit = Control<QLineEdit>(dialog, "EdtPasscode");
      passcodeShown.push_back(edit.text());
      edit.setFocus();
      QTest::keyClicks(&edit, "1234");
      return static_cast<int>(mrOk);
    });
    answerTraffic();
    Control<QAction>(*window, "WriteSettings1").trigger();
    EXPECT_TRUE(window->InSync()) << write;
  }

  // One traffic dialog for the read and two for each write, all the same object.
  ASSERT_EQ(traffic.size(), 5u);
  for (QDialog* dialog : traffic) EXPECT_EQ(dialog, &Control<QDialog>(*window, "FrmTraffic"));
  ASSERT_EQ(passcode.size(), 2u);
  for (QDialog* dialog : passcode) EXPECT_EQ(dialog, &Control<QDialog>(*window, "FrmPasscode"));
  // The edit was empty both times, so the first write's passcode was not kept.
  EXPECT_EQ(passcodeShown, std::vector<QString>(2, QString()));
}

// The indicator is still told to save, however its answers go: the write's one
// box is the transfer's, and the unsent change shows.
TEST_F(TSettingsViewerTest, SilentIndicatorGetsFourSendsThenNotRespondingThenTheSave) {
  ConnectReadAndChangeTheUnits();
  ASSERT_FALSE(window->InSync());
  const int heldUnits = window->InstrumentData().Units;

  // The fault is set only after the read, so only the write meets silence.
  indicator.SetFaults({.silent = true});
  indicator.ClearLog();
  prompter.Clear();
  AnswerTrafficStepped();
  prompter.AnswerMessage(mrOk);  // the dialog gives up: one box for the whole write
  Control<QAction>(*window, "WriteSettings1").trigger();

  // Only the first query is tried, four times, before the write gives up; then TDD1 still goes
  // out.
  std::vector<std::string> expected(4, BaseQueries().front());
  expected.push_back("TDD1");
  // Waits, since the last sends can come after the action returns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return SentCommands().size() >= expected.size(); }, kWaitMs));
  EXPECT_EQ(SentCommands(), expected);
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{"Instrument Not Responding"});
  EXPECT_FALSE(window->InSync());
  EXPECT_TRUE(StatusRed());
  // The failed write leaves the instrument data as it was.
  EXPECT_EQ(window->InstrumentData().Units, heldUnits);
  EXPECT_EQ(window->PollMode(), pmDisplay);
}

TEST_F(TSettingsViewerTest, LinkLostDuringTheBuildReadEndsTheWriteWithoutSyncing) {
  ConnectReadAndChangeTheUnits();
  indicator.ClearLog();
  prompter.AnswerDialog([this](QDialog& dialog) {
    dialog.show();
    // Drops the link once three commands have gone out, which is during the build read, then waits
    // for the dialog to close on its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return SentCommands().size() >= 3; }, kWaitMs));
    server.DropConnections();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kWaitMs));
    return dialog.result();
  });
  prompter.AnswerMessage(mrOk);
  Control<QAction>(*window, "WriteSettings1").trigger();
  EXPECT_FALSE(window->Connected());
  // The message about the closed link can come after the action returns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.AllAnswersUsed(); }, kWaitMs));
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{QStringLiteral("The connection to 127.0.0.1:%1 was closed by the indicator.").arg(port)});
  EXPECT_FALSE(window->InSync());
  EXPECT_EQ(indicator.Saves(), 0);
  const std::vector<std::string> sent = SentCommands();
  // The write never reached the save, so TDD1 was never sent.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "TDD1"), 0);
}

}  // namespace
