// A 100 Hz stream that stalls for 15 s, in either program's real window against
// its simulated indicator: the 1500 samples held back come in one burst, more than
// one pass of the event loop reads, and the log spreads all of them evenly over the
// stall instead of stacking the later ones at one instant.
#include <algorithm>
#include <numeric>

#include "tests/mainwindow/logging/log_fixture.h"

namespace {

constexpr int kStallMs = 60000;
constexpr std::size_t kHeld = 1500;

class StalledStreamTest : public TLogPageFixture, public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  StalledStreamTest() : TLogPageFixture(*GetParam()) {}
};

TEST_P(StalledStreamTest, TheSamplesOfAStallAreSpreadEvenlyOverIt) {
  ASSERT_EQ(indicator.Feed("ICR100;"), "0\r\n");
  Connect();
  ReadSettings();
  ShowLogPage();
  StartLog(kAuto);
  ASSERT_TRUE(HasSamples(50));

  indicator.HoldStream(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return indicator.HeldSamples() >= static_cast<int>(kHeld); }, kStallMs));
  const std::size_t before = Samples().Size();
  indicator.HoldStream(false);
  // A sample after the burst spreads it.
  ASSERT_TRUE(HasSamples(before + kHeld + 3));

  std::vector<double> gaps;
  for (std::size_t i = before; i < before + kHeld; ++i) gaps.push_back(Samples().Time(i) - Samples().Time(i - 1));
  const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / static_cast<double>(gaps.size());
  const auto [least, most] = std::minmax_element(gaps.begin(), gaps.end());
  EXPECT_GT(mean, 0.005);
  EXPECT_LT(mean, 0.05);
  EXPECT_GT(*least, mean * 0.9) << "samples stacked at one instant, " << (least - gaps.begin()) << " into the stall";
  EXPECT_LT(*most, mean * 1.1);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, StalledStreamTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
