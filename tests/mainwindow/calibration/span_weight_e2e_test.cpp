// The span weight of either program's Calibration page, typed key by key and then
// Span clicked twice, against the simulated indicator: text that is no number is
// refused where it was typed, stays as typed and sends nothing, however often Span
// is clicked; a number is rounded half to even to the display's decimals and sent.
#include <QApplication>
#include <QLineEdit>

#include <algorithm>

#include "tests/mainwindow/fixture/calibration_fixture.h"

namespace {

class TSpanWeightTest : public TCalibrationPageFixture, public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  TSpanWeightTest() : TCalibrationPageFixture(*GetParam()) {}
  QLineEdit& Weight() { return Control<QLineEdit>(*window, "EdtCalWeight"); }
  bool SentAWeight() {
    const std::vector<std::string> sent = SentCommands();
    return std::any_of(sent.begin(), sent.end(), [](const std::string& c) { return c.starts_with("CWT"); });
  }
};

TEST_P(TSpanWeightTest, TextThatIsNoNumberIsRefusedAtTheFieldAndSendsNothing) {
  ConnectReadAndShowCalibration();
  ASSERT_EQ(window->WorkingData().DecimalPoint, 0);
  const QString range = QStringLiteral("Out of Range: (10 to 999999)");
  for (const QString& typed : {QStringLiteral("12.3.4"), QStringLiteral("0.25-"), QStringLiteral("1.500,5")}) {
    Type("EdtCalWeight", typed);
    for (int click = 0; click < 2; ++click) {
      // Each click leaves the field, which refuses the text, says so and takes the
      // focus back: that box is the click's one, and no step starts.
      prompter.Clear();
      prompter.AnswerMessage(mrOk);
      Click("BTnSpan");
      EXPECT_EQ(prompter.Messages(), std::vector<QString>{range}) << typed.toStdString() << " click " << click;
      EXPECT_EQ(QApplication::focusWidget(), &Weight()) << typed.toStdString() << " click " << click;
      EXPECT_EQ(Weight().text(), typed) << "the field keeps what was typed";
      prompter.Clear();
    }
    EXPECT_FALSE(SentAWeight()) << Wire();
  }
  ExpectIdle();
}

TEST_P(TSpanWeightTest, ANumberIsRoundedHalfToEvenToTheDisplaysDecimalsAndSent) {
  ConnectReadAndShowCalibration();
  ASSERT_EQ(window->WorkingData().DecimalPoint, 0);
  Type("EdtCalWeight", QStringLiteral("30.7"));
  prompter.AnswerMessage(mrNo);
  AnswerTraffic();
  Click("BTnSpan");
  const std::vector<std::string> sent = SentUntilTheRead();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "CWT31");
  EXPECT_EQ(Weight().text(), "31");
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{kSaveQuestion});
  ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TSpanWeightTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
