// How a settings write ends, in both programs, driven from the Settings page by
// keys and clicks against the simulated indicator, with a reply time-out of 0.3 s:
// the closing lock and saves go out however late their answers come, a stream held
// for the write shows no box of its own, and a write that fails leaves the status
// line out of sync at once, with one message that says what happened.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

#include "mainwindow/logging/logsession.h"
#include "mainwindow/settings/settingspagescore.h"
#include "mainwindow/window/statuspanel.h"
#include "platform/chart/chartmodel.h"
#include "tests/mainwindow/fixture/calibration_fixture.h"

namespace {

constexpr int kSlowWaitMs = 120000;

class TTransferOutcomeTest : public TCalibrationPageFixture,
                             public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  TTransferOutcomeTest() : TCalibrationPageFixture(*GetParam()) {}

  QByteArray IniText() const override {
    return TViewerFixture::IniText().replace("TcpTimeout=200", "TcpTimeout=30");
  }
  bool W840() const { return program_.model == TViewerModel::W840; }
  bool StatusRed() { return Control<TStatusLinePanel>(*window, "StatusPanel2").DrawnRed(); }
  void SetDelay(int ms) {
    sim::TSimFaults faults;
    faults.delayMs = ms;
    indicator.SetFaults(faults);
  }
  // A new instrument ID: a setting that needs no passcode.
  void TypeTheId(const QString& id) { TypeOnSettingsPage("EdtID", id); }
  void ClickWrite() { QTest::mouseClick(&Control<QToolButton>(*window, "ToolButton7"), Qt::LeftButton); }
  // Each transfer dialog runs on its own clock until it ends, however slow the link.
  void AnswerSlowTraffic() {
    prompter.AnswerDialog([](QDialog& dialog) {
      dialog.show();
      EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kSlowWaitMs));
      return dialog.result();
    });
  }
  void StartStreamedLog() {
    ShowPage("TSLog");
    prompter.AnswerDialog([](QDialog& dialog) {
      auto& rate = Control<QComboBox>(dialog, "CBLogRate");
      rate.setFocus();
      QTest::keyClick(&rate, Qt::Key_Home);  // "Auto": the indicator streams
      return static_cast<int>(mrOk);
    });
    Click("BtnStart");
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator.Streaming(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->LogSession().Chart().Data().Size() > 3; }, kWaitMs));
  }
  // A person's keys on the units box of the Settings page: the next entry.
  void ChangeTheUnits() {
    ShowPage("TSSettings");
    auto& units = Control<QComboBox>(window->SettingsPages(), "CBxUnits");
    window->activateWindow();
    units.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return units.hasFocus(); }, kWaitMs));
    const int shown = units.currentIndex();
    QTest::keyClick(&units, shown == 1 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_NE(units.currentIndex(), shown);
  }
  void ClickTab(const char* page) {
    auto& tabs = Control<QTabWidget>(*window, "PgCMain");
    const int index = tabs.indexOf(&Control<QWidget>(*window, page));
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(index).center());
    ASSERT_EQ(tabs.currentIndex(), index) << page;
  }
  void RefuseUnitsLines(bool refuse) {
    sim::TSimFaults faults;
    faults.rejectSets = refuse;
    indicator.SetCommandFaults("ENU", faults);
  }
  std::vector<std::string> Locking() const {
    return W840() ? std::vector<std::string>{"TDD1", "PCD", "TDD1"} : std::vector<std::string>{"PCD", "TDD1"};
  }
  // What the viewer sent after this command, the first time it was sent.
  std::vector<std::string> SentAfter(const std::string& command) {
    const std::vector<std::string> sent = SentCommands();
    const auto at = std::find(sent.begin(), sent.end(), command);
    if (at == sent.end()) return {"(never sent: " + command + ")"};
    return {at + 1, sent.end()};
  }
};

// Replies 0.55 s late against a 0.3 s time-out: the written line is taken by the
// transfer, and the closing lock and saves follow it, each once the late answer
// before it is in; none of them is waited on for a box. A running streamed log is
// held for the write without a box of its own, and streams again afterwards.
TEST_P(TTransferOutcomeTest, ASlowWriteSendsItsClosingCommandsAndEndsInSyncWithNoBox) {
  for (const bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "with a streamed log" : "without a log");
    if (!window->Connected()) {
      Connect();
      ReadSettings();
    }
    if (streaming) StartStreamedLog();
    const QString id = streaming ? QStringLiteral("Streamed") : QStringLiteral("Slow");
    TypeTheId(id);
    const std::string line = "IDN\"" + id.toStdString() + "\"";
    SetDelay(550);
    indicator.ClearLog();
    prompter.Clear();
    const int saves = indicator.Saves();
    AnswerSlowTraffic();  // the build read
    AnswerSlowTraffic();  // the line
    ClickWrite();

    std::vector<std::string> closing =
        W840() ? std::vector<std::string>{"TDD1", "PCD", "TDD1"} : std::vector<std::string>{"PCD", "TDD1"};
    if (streaming) closing.push_back("MSV?,0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return SentAfter(line).size() >= closing.size(); }, kWaitMs));
    EXPECT_EQ(SentAfter(line), closing);
    EXPECT_EQ(indicator.Setting("IDN").rfind(line, 0), 0u) << indicator.Setting("IDN");
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator.Saves() == saves + (W840() ? 2 : 1); }, kWaitMs));
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_TRUE(window->InSync());
    EXPECT_FALSE(StatusRed());
    if (streaming) {
      EXPECT_NE(window->LogSession().LogMode(), lmOff);
      EXPECT_TRUE(QTest::qWaitFor([&] { return indicator.Streaming(); }, kWaitMs));
    }
    SetDelay(0);
  }
}

// The passcode dialog's Ok needs digits: "PCD" alone would lock the indicator.
// Given up there, the write sends nothing more, and the unsent change shows at once.
TEST_P(TTransferOutcomeTest, AnEmptyPasscodeIsNeverSentAndTheChangeShowsUnsent) {
  indicator.SetPasscode("1234");
  Connect();
  ReadSettings();
  const std::string units = indicator.Setting("ENU");
  ChangeTheUnits();
  ASSERT_TRUE(window->InSync()) << "no page change has compared the pages yet";
  indicator.ClearLog();
  prompter.Clear();

  AnswerTraffic();
  prompter.AnswerDialog([](QDialog& dialog) {
    dialog.show();
    QTest::mouseClick(&Control<QPushButton>(dialog, "BtnOk"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << "Ok took an empty passcode";
    QTest::mouseClick(&Control<QPushButton>(dialog, "BtnCancel"), Qt::LeftButton);
    return dialog.result();
  });
  prompter.AnswerMessage(mrOk);
  ClickWrite();

  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{QStringLiteral("Type the indicator's passcode (digits), or press Cancel.")});
  const std::vector<std::string> sent = SentCommands();
  EXPECT_EQ(SentAfter("PCD?"), std::vector<std::string>{});
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "PCD"), 0);
  EXPECT_EQ(indicator.Setting("ENU"), units);
  EXPECT_EQ(indicator.Saves(), 0);
  EXPECT_FALSE(window->InSync());
  EXPECT_TRUE(StatusRed());
}

// The units line refused after the ID went in, then written again: the status line
// stays in sync across page changes, the Calibration page asks nothing, and the
// next Write sends only its saves.
TEST_P(TTransferOutcomeTest, AWriteRetriedAfterARefusalStaysInSyncAcrossPageChanges) {
  Connect();
  ReadSettings();
  TypeTheId(QStringLiteral("Retried"));
  ChangeTheUnits();
  RefuseUnitsLines(true);
  prompter.Clear();
  AnswerTraffic();
  AnswerTraffic();
  prompter.AnswerMessage(mrOk);
  ClickWrite();
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_TRUE(StatusRed());

  RefuseUnitsLines(false);
  indicator.ClearLog();
  AnswerTraffic();
  AnswerTraffic();
  ClickWrite();
  const std::vector<std::string> retried = SentCommands(), locking = Locking();
  ASSERT_GE(retried.size(), locking.size());
  EXPECT_TRUE(std::equal(locking.rbegin(), locking.rend(), retried.rbegin()));
  EXPECT_FALSE(StatusRed());

  ClickTab("TSDisplay");
  ClickTab("TSCal");
  EXPECT_TRUE(window->InSync());
  EXPECT_FALSE(StatusRed());
  indicator.ClearLog();
  ClickWrite();
  EXPECT_EQ(SentCommands(), (W840() ? std::vector<std::string>{"TDD1", "TDD1"} : std::vector<std::string>{"TDD1"}));
  EXPECT_FALSE(StatusRed());
  EXPECT_EQ(prompter.Messages().size(), 1u);
}

// The indicator took the passcode, then refused the units line: it is locked again.
TEST_P(TTransferOutcomeTest, AWriteRefusedAfterAGoodPasscodeLocksTheIndicatorAgain) {
  indicator.SetPasscode("1234");
  Connect();
  ReadSettings();
  ChangeTheUnits();
  RefuseUnitsLines(true);
  indicator.ClearLog();
  prompter.Clear();
  AnswerTraffic();
  AnswerPasscode(QStringLiteral("1234"));
  AnswerTraffic();
  prompter.AnswerMessage(mrOk);
  ClickWrite();

  std::vector<std::string> after = SentAfter("PCD1234");
  const auto lines = std::find_if(after.begin(), after.end(), [](const std::string& c) { return !c.starts_with("ENU"); });
  EXPECT_NE(lines, after.begin()) << "the units line was never sent";
  EXPECT_EQ(std::vector<std::string>(lines, after.end()), Locking());
  EXPECT_EQ(indicator.Feed("PCD?;"), "1\r\n") << "the indicator was left unlocked";
  EXPECT_EQ(prompter.Messages().size(), 1u);
  EXPECT_TRUE(StatusRed());
}

INSTANTIATE_TEST_SUITE_P(Programs, TTransferOutcomeTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
