/*
 * Tests TTrafficSteps directly, the tick-driven sequence behind the transfer dialog. SetCommands
 * pairs each command with the prefix its reply is stored under, and Start begins a run. Each Tick
 * is given a send callback and returns running, done or gave up. ReplyReceived, Cancel and a fresh
 * Start act between ticks. TStepRun numbers the ticks from 0, so tests can check when each command
 * went out.
 */
#include "dialogs/trafficsteps.h"

#include <gtest/gtest.h>

namespace {

using Outcome = TTrafficSteps::TOutcome;

// Runs ticks, recording on which tick each command went out.
struct TStepRun {
  TTrafficSteps steps;
  std::vector<std::pair<int, std::string>> sent;
  int tick = 0;
  Outcome TickOnce() {
    // The current tick number is captured before the increment, so each send records the tick it
    // happened on.
    const Outcome o = steps.Tick([this](const std::string& c) { sent.emplace_back(tick, c); });
    ++tick;
    return o;
  }
  Outcome Until(int ticks) {
    Outcome o = Outcome::kRunning;
    // Stops at the first outcome other than running, so the tick count reached may be less than
    // asked.
    for (int i = 0; i < ticks && o == Outcome::kRunning; ++i) o = TickOnce();
    return o;
  }
};

TEST(TrafficSteps, AnEmptyListEndsAfterTheStartDelay) {
  TStepRun r;
  r.steps.Start();
  EXPECT_EQ(r.TickOnce(), Outcome::kRunning);
  EXPECT_EQ(r.TickOnce(), Outcome::kRunning);
  // With no commands, two ticks still report running before done: the start delay is two ticks.
  EXPECT_EQ(r.TickOnce(), Outcome::kDone);
}

TEST(TrafficSteps, CommandsWithoutRepliesGoOutFiveTicksApart) {
  TStepRun r;
  r.steps.SetCommands({"A", "B", "C"}, {"", "", ""});
  r.steps.Start();
  EXPECT_EQ(r.Until(100), Outcome::kDone);
  // The first send waits out the two-tick delay, and the next ones follow on ticks 8 and 14.
  EXPECT_EQ(r.sent, (std::vector<std::pair<int, std::string>>{{2, "A"}, {8, "B"}, {14, "C"}}));
  EXPECT_EQ(r.steps.Replies(), (std::vector<std::string>{"", "", ""}));
}

TEST(TrafficSteps, RepliesFillTheirSlotsAndARejectionResends) {
  TStepRun r;
  r.steps.SetCommands({"ENU?", "IAD?1"}, {"ENU", "IAD"});
  r.steps.Start();
  r.Until(3);
  // "?" is a rejection: the next tick sends ENU? again, and the reply "2" then fills its slot as
  // "ENU2".
  r.steps.ReplyReceived("?");
  r.TickOnce();  // resent at once
  r.steps.ReplyReceived("2");
  r.TickOnce();
  r.steps.ReplyReceived("1,4000,0,1,0,0,0");
  EXPECT_EQ(r.TickOnce(), Outcome::kDone);
  // Three sends in all: ENU? twice and IAD?1 once.
  EXPECT_EQ(r.sent.size(), 3u);
  EXPECT_EQ(r.steps.Replies(), (std::vector<std::string>{"ENU2", "IAD1,4000,0,1,0,0,0"}));
  EXPECT_EQ(r.steps.Progress(), 2);
}

TEST(TrafficSteps, SilenceGetsFourSendsThenGivesUpAndIgnoresLateReplies) {
  TStepRun r;
  r.steps.SetCommands({"ENU?"}, {"ENU"});
  r.steps.Start();
  EXPECT_EQ(r.Until(1000), Outcome::kGaveUp);
  ASSERT_EQ(r.sent.size(), 4u);
  // Unanswered, a command is retried every 201 ticks, at +201, +402 and +603; after four sends the
  // run gives up.
  EXPECT_EQ(r.sent[1].first - r.sent[0].first, 201);
  EXPECT_EQ(r.sent[3].first - r.sent[0].first, 603);
  r.steps.ReplyReceived("2");  // too late: nothing left to fill
  // Once given up, no slots remain, so the late "2" is dropped and Replies() is empty.
  EXPECT_TRUE(r.steps.Replies().empty());
}

// Given up, the steps name the command and tell a refusal from silence by the
// answer to its last waited-for try.
TEST(TrafficSteps, AGiveUpNamesTheCommandAndWhetherItWasRefused) {
  struct Case {
    const char* name;
    std::vector<const char*> answers;  // to each waited-for try of the second command: "?" or nothing
    bool refused;
  } cases[] = {
      {"refused every time", {"?", "?", "?"}, true},
      {"silent every time", {nullptr, nullptr, nullptr}, false},
      {"silent, then refused", {nullptr, nullptr, "?"}, true},
      {"refused, then silent", {"?", "?", nullptr}, false},
  };
  for (const auto& c : cases) {
    TStepRun r;
    r.steps.SetCommands({"ADR5", "ENU1", "CWT3000"}, {"ADR5", "ENU1", "CWT3000"});
    r.steps.Start();
    r.Until(3);
    // "0" answers ADR5 after its send on tick 2, so the next tick sends ENU1 for the first time.
    r.steps.ReplyReceived("0");
    Outcome outcome = r.TickOnce();  // the first try of "ENU1"
    for (const char* answer : c.answers) {
      const std::size_t sends = r.sent.size();
      if (answer) r.steps.ReplyReceived(answer);
      while (outcome == Outcome::kRunning && r.sent.size() == sends) outcome = r.TickOnce();
    }
    EXPECT_EQ(outcome, Outcome::kGaveUp) << c.name;
    EXPECT_EQ(r.sent.back().second, "ENU1") << c.name;
    EXPECT_EQ(r.steps.FailedCommand(), "ENU1") << c.name;
    // Only the answer to the last waited-for try counts: silent then refused is refused, while
    // refused then silent is not.
    EXPECT_EQ(r.steps.Refused(), c.refused) << c.name;
    r.steps.Start();
    EXPECT_EQ(r.steps.FailedCommand(), "") << c.name << ": a new run starts clean";
  }
}

TEST(TrafficSteps, CancelStopsSendingAndCollecting) {
  TStepRun r;
  r.steps.SetCommands({"A", "B"}, {"A", "B"});
  r.steps.Start();
  r.Until(3);
  // A cancel after the first send drops the late "1"; the next tick ends the run with nothing more
  // sent.
  r.steps.Cancel();
  r.steps.ReplyReceived("1");
  EXPECT_EQ(r.TickOnce(), Outcome::kDone);
  EXPECT_EQ(r.sent.size(), 1u);
  EXPECT_TRUE(r.steps.Replies().empty());
}

}  // namespace
