// The Calibration page's front panel tells what the Display page's tells, in both
// programs against the simulated indicator: dark once the indicator stops
// answering, lit again when it answers, and the disconnected picture once the link
// goes, even in the middle of a step that showed its busy dashes.
#include <QFile>
#include <QTemporaryDir>

#include "tests/mainwindow/fixture/calibration_fixture.h"

namespace {

class TCalibrationPanelTest : public TCalibrationPageFixture,
                              public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  TCalibrationPanelTest() : TCalibrationPageFixture(*GetParam()) {}
  QByteArray IniText() const override {
    return TViewerFixture::IniText().replace("TcpTimeout=200", "TcpTimeout=30");
  }
  bool CalPanelShowsTheIndicator() { return MimicShows(window->CalMimic(), indicator.Display()); }
};

TEST_P(TCalibrationPanelTest, GoesDarkWhenTheIndicatorStopsAndShowsItAgainWhenItAnswers) {
  ConnectReadAndShowCalibration();
  indicator.SetWeight(1234);
  ASSERT_TRUE(QTest::qWaitFor([&] { return CalPanelShowsTheIndicator(); }, kWaitMs));
  indicator.SetFaults({.silent = true});
  EXPECT_TRUE(QTest::qWaitFor([&] { return MimicAll(window->CalMimic(), false); }, kWaitMs))
      << "the last weight stayed on show";
  indicator.SetFaults({});
  EXPECT_TRUE(QTest::qWaitFor([&] { return CalPanelShowsTheIndicator() && !MimicAll(window->CalMimic(), false); },
                              kWaitMs));
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_P(TCalibrationPanelTest, ALinkLostInAStepShowsTheDisconnectedPanelNotTheBusyDashes) {
  ConnectReadAndShowCalibration();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("scale.cal"));
  indicator.SetFaults({.dropOn = "BCA?2"});
  prompter.AnswerFile(file);
  prompter.AnswerMessage(mrOk);
  Click("btnBackupCal");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected() && prompter.AllAnswersUsed(); }, kWaitMs));
  ExpectIdle();
  EXPECT_TRUE(MimicAll(window->CalMimic(), true));
  EXPECT_TRUE(LcdAll(true));
}

INSTANTIATE_TEST_SUITE_P(Programs, TCalibrationPanelTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
