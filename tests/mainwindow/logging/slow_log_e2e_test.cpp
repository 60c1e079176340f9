// The Log page of either program against an indicator that answers late, leaves
// the status format unanswered, or a window that stalls: every weight sent is
// logged, at the time it was read from the link.
#include <algorithm>
#include <chrono>
#include <thread>

#include "mainwindow/logging/logsession.h"
#include "tests/mainwindow/logging/log_fixture.h"

namespace {

class SlowLogTest : public TLogPageFixture, public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  SlowLogTest() : TLogPageFixture(*GetParam()) {}
  // The programs' default reply time-out, 0.7 s.
  QByteArray IniText() const override {
    return TLogPageFixture::IniText().replace("TcpTimeout=200", "TcpTimeout=70");
  }
  // The longest time between two samples next to each other.
  double LongestGap() {
    double gap = 0;
    for (std::size_t i = 1; i < Samples().Size(); ++i) gap = std::max(gap, Samples().Time(i) - Samples().Time(i - 1));
    return gap;
  }
};

// Every reply comes after its poll's time-out: each is still the weight the
// indicator had, and a sample.
TEST_P(SlowLogTest, APolledLogTakesRepliesThatComeAfterTheirTimeOut) {
  Connect();
  ShowLogPage();
  sim::TSimFaults late;
  late.delayMs = 900;
  indicator.SetCommandFaults("MSV", late);
  indicator.SetWeight(1234);
  StartLog(k10Hz, {1});
  ASSERT_TRUE(HasSamples(3));
  EXPECT_EQ(window->LogMode(), lmPolled);
  for (std::size_t i = 0; i < Samples().Size(); ++i) EXPECT_NE(Samples().Weight(i), 0.0) << i;
  StopLog();
}

// The format query's box is the start's one and names the channel that cannot be
// read; the log then runs without word B and draws nothing for that channel.
TEST_P(SlowLogTest, AnUnansweredStatusFormatGivesItsBoxThenLogsWithoutWordB) {
  const struct {
    const char* what;
    TRate rate;
    TLogMode mode;
  } cases[] = {{"streamed", kAuto, lmStreamed}, {"polled", k10Hz, lmPolled}};
  Connect();
  ShowLogPage();
  sim::TSimFaults silent;
  silent.silent = true;
  indicator.SetCommandFaults("COF", silent);
  for (const auto& c : cases) {
    prompter.Clear();
    AnswerLogDialog(c.rate, {1, 7});
    prompter.AnswerMessage(mrOk);
    Click("BtnStart");
    EXPECT_EQ(prompter.Messages(),
              std::vector<QString>{QStringLiteral("Instrument Not Responding. Without an answer to COF12 the "
                                                  "following IOs cannot be logged: Digital 2: I/O 5.")})
        << c.what;
    EXPECT_EQ(window->LogMode(), c.mode) << c.what;
    EXPECT_FALSE(window->LogSession().Cof12Supported()) << c.what;
    ASSERT_TRUE(HasSamples(3)) << c.what;
    StopLog();
    for (std::size_t i = 0; i < Samples().Size(); ++i) {
      EXPECT_TRUE(Samples().HasChannel(i, 0)) << c.what << " " << i;
      EXPECT_FALSE(Samples().HasChannel(i, 1)) << c.what << " " << i;
    }
  }
}

// A stream started at once after an unanswered "COF12;" comes while the format
// query's late answer may still come: its first sample is a sample all the same.
TEST_P(SlowLogTest, AStreamRightAfterAnUnansweredFormatKeepsItsFirstSample) {
  Connect();
  ShowLogPage();
  sim::TSimFaults silent;
  silent.silent = true;
  indicator.SetCommandFaults("COF", silent);
  AnswerLogDialog(kAuto, {1});
  prompter.AnswerMessage(mrOk);
  Click("BtnStart");
  ASSERT_TRUE(HasSamples(3));
  indicator.SetFaults(silent);  // the stream stops: what was sent is all there is
  const auto sent = static_cast<std::size_t>(indicator.StreamedSamples());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Samples().Size() == sent; }, kWaitMs))
      << Samples().Size() << " of " << sent << " samples logged";
  StopLog();
}

// The replies that waited while the window stood still were read together: they
// share one time, and the spreading of equal times lays them out evenly back to
// the sample before the stall, so the chart shows no gap and no jump.
TEST_P(SlowLogTest, RepliesReadTogetherAfterAStallAreSpreadBackOverIt) {
  Connect();
  ShowLogPage();
  indicator.SetSignal(sim::Signal::kRamp, 1000, 3);
  StartLog(kAuto, {1});
  ASSERT_TRUE(HasSamples(5));
  const double stalledAt = Samples().Time(Samples().Size() - 1);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the window stalls
  // Later samples have come behind those read together, which spreads them.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Samples().Time(Samples().Size() - 1) > stalledAt + 1.5; }, kWaitMs));
  StopLog();
  // Streamed at ten a second or more: a stall shown as it was read would leave a
  // gap of a second.
  EXPECT_LT(LongestGap(), 0.5);
  for (std::size_t i = 1; i + 1 < Samples().Size(); ++i) EXPECT_LE(Samples().Time(i - 1), Samples().Time(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SlowLogTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
