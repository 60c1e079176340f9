// What a write that did not go through whole leaves behind, in both models: the
// lines the indicator holds afterwards are what the instrument model holds, so a
// retry ends in sync and stays so; and an indicator this write unlocked is locked
// again, however the write ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "protocol/database.h"
#include "protocol/database840.h"
#include "tests/mainwindow/settings/fake_settings_host.h"

namespace {

const char* const kWriteCaption = "Write Settings to Instrument";

std::unique_ptr<TSettingsModel> ModelOf(sim::Model model) {
  if (model == sim::Model::W830) return std::make_unique<w830::Tdata7400>();
  return std::make_unique<w840::Tdata7400>();
}

// The write transfer ends as given; every other transfer runs against the indicator.
class TFailingWriteHost : public TFakeSettingsHost {
 public:
  using TFakeSettingsHost::TFakeSettingsHost;
  TSettingsTransfer::TTrafficResult RunTraffic(const std::string& caption, const std::vector<std::string>& commands,
                                               const std::vector<std::string>& replySlots,
                                               std::vector<std::string>& replies) override {
    if (caption == kWriteCaption && writeOutcome != TRequestOutcome::kAccepted) {
      // As the window does: the rest of the action knows it went unanswered.
      if (writeOutcome == TRequestOutcome::kUnanswered) engine.MarkUnanswered();
      return {writeOutcome, commands.front()};
    }
    return TFakeSettingsHost::RunTraffic(caption, commands, replySlots, replies);
  }
  TRequestOutcome writeOutcome = TRequestOutcome::kAccepted;
};

class WriteOutcomeTest : public ::testing::TestWithParam<sim::Model> {
 protected:
  bool W840() const { return GetParam() == sim::Model::W840; }
  // Read, then a new ID and new units on the pages: the ID line goes first.
  void ReadAndChangeTheIdAndUnits() {
    transfer_.ReadSettings1Click();
    ASSERT_TRUE(host_.inSync);
    working_->InstrumentID = "Retried";
    working_->Units = instrument_->Units == 1 ? 2 : 1;
    host_.inSync = false;
  }
  std::string UnitsLine() const { return "ENU" + std::to_string(working_->Units); }
  // What the last write sent after its base read, or all it sent when it had none.
  std::vector<std::string> SentAfterTheBaseRead() const {
    std::vector<std::string> sent = sim_.Commands(), queries, prefixes;
    working_->BuildQueries(false, queries, prefixes);
    const auto read = std::search(sent.begin(), sent.end(), queries.begin(), queries.end());
    if (read == sent.end()) return sent;
    return {read + static_cast<std::ptrdiff_t>(queries.size()), sent.end()};
  }
  std::vector<std::string> Locking() const {
    return W840() ? std::vector<std::string>{"TDD1", "PCD", "TDD1"} : std::vector<std::string>{"PCD", "TDD1"};
  }

  sim::TSimIndicator sim_{GetParam(), 1};
  TFailingWriteHost host_{sim_};
  std::unique_ptr<TSettingsModel> working_ = ModelOf(GetParam());
  std::unique_ptr<TSettingsModel> instrument_ = ModelOf(GetParam());
  TSettingsTransfer transfer_{host_, *working_, *instrument_, W840()};
  TScriptedPrompter prompter_;
};

// The units line refused after the ID line went in, then written again: what the
// indicator was found holding counts as held along with what was written, so the
// next page change finds nothing unsent, and the next write has nothing but its
// saves to send.
TEST_P(WriteOutcomeTest, ARetryAfterARefusedLineEndsInSyncAndStaysSo) {
  ReadAndChangeTheIdAndUnits();
  sim::TSimFaults refuseSets;
  refuseSets.rejectSets = true;
  sim_.SetCommandFaults("ENU", refuseSets);
  prompter_.AnswerMessage(mrOk);
  transfer_.WriteSettings1Click();
  ASSERT_EQ(sim_.Setting("IDN").rfind("IDN\"Retried\"", 0), 0u) << sim_.Setting("IDN");
  ASSERT_FALSE(host_.inSync);

  sim_.SetCommandFaults("ENU", {});
  sim_.ClearLog();
  transfer_.WriteSettings1Click();
  const std::vector<std::string> retried = SentAfterTheBaseRead(), locking = Locking();
  ASSERT_GE(retried.size(), locking.size());
  EXPECT_TRUE(std::equal(locking.rbegin(), locking.rend(), retried.rbegin()));
  EXPECT_EQ(sim_.Setting("ENU"), UnitsLine());
  EXPECT_TRUE(host_.shownInSync);

  transfer_.CheckSettingsSync();
  EXPECT_TRUE(host_.shownInSync) << "a page change turned the status false";
  sim_.ClearLog();
  transfer_.WriteSettings1Click();
  EXPECT_EQ(sim_.Commands(), (W840() ? std::vector<std::string>{"TDD1", "TDD1"} : std::vector<std::string>{"TDD1"}));
  EXPECT_TRUE(host_.shownInSync);
  EXPECT_EQ(prompter_.Messages().size(), 1u);
}

// A write that took the passcode and then failed, however: the indicator is locked
// again before the closing save, and the status shows the changes unsent.
TEST_P(WriteOutcomeTest, AFailedWriteAfterAGoodPasscodeLocksTheIndicatorAgain) {
  const struct {
    const char* name;
    TRequestOutcome outcome;
    std::vector<QString> messages;
  } cases[] = {
      {"refused", TRequestOutcome::kRefused, {"The indicator refused \"IDN\"Retried\"\" (Instrument ID); the settings after it were not written."}},
      {"unanswered", TRequestOutcome::kUnanswered, {"Instrument Not Responding"}},
      {"cancelled", TRequestOutcome::kNotSent, {}},
  };
  sim_.SetPasscode("1234");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.writeOutcome = TRequestOutcome::kAccepted;
    ReadAndChangeTheIdAndUnits();
    host_.engine.NewAction();
    host_.writeOutcome = c.outcome;
    host_.passcode = "1234";
    for (std::size_t i = 0; i < c.messages.size(); ++i) prompter_.AnswerMessage(mrOk);
    prompter_.Clear();
    sim_.ClearLog();

    transfer_.WriteSettings1Click();

    std::vector<std::string> expected = {"PCD?", "PCD1234"};
    const std::vector<std::string> locking = Locking();
    expected.insert(expected.end(), locking.begin(), locking.end());
    EXPECT_EQ(SentAfterTheBaseRead(), expected);
    EXPECT_EQ(sim_.Feed("PCD?;"), "1\r\n") << "the indicator was left unlocked";
    EXPECT_FALSE(host_.shownInSync);
    EXPECT_EQ(prompter_.Messages(), c.messages);
    EXPECT_TRUE(prompter_.AllAnswersUsed());
  }
}

INSTANTIATE_TEST_SUITE_P(Models, WriteOutcomeTest, ::testing::Values(sim::Model::W830, sim::Model::W840),
                         [](const auto& info) { return info.param == sim::Model::W830 ? "W830" : "W840"; });

}  // namespace
