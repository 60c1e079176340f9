// Settings read and write decisions against the simulated indicator: what goes on
// the wire and in which order, what the two models and the sync flag become, and
// that the poll mode and the busy flag come back on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <stdexcept>

#include "dialogs/trafficsteps.h"
#include "mainwindow/settings/settingstransfer.h"
#include "mainwindow/wire/replyhandlers.h"
#include "protocol/database.h"
#include "protocol/database840.h"
#include "tests/support/scripted_prompter.h"
#include "tools/sim/sim_indicator.h"

namespace {

constexpr int kDisplayMode = 1;

// Drops every trailing CR and LF so replies compare as plain text: "0\r\n" becomes "0". A reply
// made only of line ends becomes empty, which every caller here treats as no answer.
std::string StripLineEnd(std::string reply) {
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
  return reply;
}

// The main window's part, with the transfer dialog's step machine ticked at once,
// the real request engine under the queries (its clock ticked by the pump) and the
// indicator fed directly.
class TFakeHost : public TSettingsTransfer::THost {
 public:
  // Wires the real request engine to the simulator. Send answers at once but only queues the
  // reply, and PumpOnce hands over one queued reply or one clock tick per call. So an answer
  // reaches the engine only when it pumps, and a request with no answer can only end by ticks.
  explicit TFakeHost(sim::TSimIndicator& indicator) : sim_(indicator) {
    engine.LinkActive = [this] { return linkActive; };
    engine.Send = [this](const std::string& command, bool, int, const TReplyShape&) {
      // The ";" ends each command as the simulator reads it. The flag, timeout and reply shape are
      // ignored because the simulator answers synchronously.
      const std::string reply = StripLineEnd(sim_.Feed(command + ";"));
      // A silent simulator yields an empty reply. Nothing is queued, so later pumps fall through
      // to Tick until the request times out.
      if (!reply.empty()) replies_.push_back(reply);
      // The entry number rises with every send, and each queued reply is dispatched under the
      // latest one. A reply is therefore always matched to the most recent request.
      return ++entry_;
    };
    // Both engine messages go through Prompter, so the scripted prompter records them and tests
    // can compare the exact strings.
    engine.ShowNotResponding = [] { Prompter().ShowMessage(QStringLiteral("Instrument Not Responding")); };
    engine.ShowFailure = [](const std::string& message) {
      Prompter().MessageDlg(QString::fromLatin1(message.c_str()), TMsgDlgType::mtError, mbOK);
    };
    engine.PumpOnce = [this] {
      if (!replies_.empty()) {
        const std::string reply = replies_.front();
        replies_.pop_front();
        engine.Dispatch(entry_, reply);
        return;
      }
      engine.Tick();
    };
  }

  bool LinkActive() const override { return linkActive; }
  void SetTransferBusy(bool busy) override { transferBusy = busy; }
  void WaitOneReplyTimeout() override {}
  int PollMode() const override { return pollMode; }
  void SetPollMode(int mode) override { pollMode = mode; }
  void RestartPolling() override { ++pollRestarts; }
  // Records the caption and the poll mode as they are when the transfer hands over its commands.
  // It then runs the dialog's step machine to its end on this thread.
  TSettingsTransfer::TTrafficResult RunTraffic(const std::string& caption, const std::vector<std::string>& commands,
                                               const std::vector<std::string>& replySlots,
                                               std::vector<std::string>& replies) override {
    captions.push_back(caption);
    modesInTraffic.push_back(pollMode);
    // Throwing after the caption and mode are recorded lets a test show that the transfer still
    // restores the mode and flags when an exception escapes.
    if (throwInTraffic) throw std::runtime_error("link failure");
    TTrafficSteps steps;
    steps.SetCommands(commands, replySlots);
    steps.Start();
    auto outcome = TTrafficSteps::TOutcome::kRunning;
    // Each Tick may hand one command to the lambda, which feeds the simulator and reports any
    // non-empty reply. The loop stops as soon as the outcome leaves kRunning.
    while (outcome == TTrafficSteps::TOutcome::kRunning) {
      outcome = steps.Tick([&](const std::string& command) {
        const std::string reply = StripLineEnd(sim_.Feed(command + ";"));
        if (!reply.empty()) steps.ReplyReceived(reply);
      });
    }
    if (outcome == TTrafficSteps::TOutcome::kGaveUp) {
      // A refusal is reported as it is, with the command the steps failed on, and the engine is
      // left untouched.
      if (steps.Refused()) return {TRequestOutcome::kRefused, steps.FailedCommand()};
      // As the window does: the rest of the action knows it went unanswered.
      engine.MarkUnanswered();
      return {TRequestOutcome::kUnanswered, steps.FailedCommand()};
    }
    // Replies are copied out only when every step finished; a run that gave up leaves the caller's
    // vector as it was.
    replies = steps.Replies();
    // A value-initialised result is what the transfer receives when every command was answered.
    return {};
  }
  // Goes through the engine with IntegerReply and the expected prefix. Any request that fails
  // becomes nullopt; otherwise the parsed value comes from the engine context.
  std::optional<int32_t> QueryInteger(const std::string& command, const std::string& prefix) override {
    if (!engine.Request(command, false, kTimeoutTicks, IntegerReply, prefix)) return std::nullopt;
    return engine.Context().replyValue;
  }
  // Notes the busy flag at the moment of the query, so a test can prove the polls were paused. It
  // then feeds the simulator directly, counting an empty reply or "?" as no answer.
  bool QueryWfp() override {
    busyDuringWfp = transferBusy;
    const std::string reply = StripLineEnd(sim_.Feed("WFP?;"));
    return !reply.empty() && reply != "?";
  }
  bool QuerySet(const std::string& command) override {
    return engine.Request(command, false, kTimeoutTicks, SetReply, {});
  }
  // Used for the closing commands. ClosingTest expects no message box whether these are answered,
  // unanswered or refused.
  void SendClosing(const std::string& command) override {
    engine.RequestUnheeded(command, false, kTimeoutTicks, SetReply);
  }
  // Counts each ask and returns the scripted text, where nullopt stands for Cancel.
  std::optional<std::string> AskPasscode() override {
    ++passcodeAsks;
    return passcode;
  }
  // Counts each store; returning pagesStorable would let a test make storing the pages fail.
  bool ControlsToSettings() override {
    ++pagesStored;
    return pagesStorable;
  }
  void SettingsToControls() override { ++pagesShown; }
  bool SettingsPagesShown() const override { return settingsVisible; }
  void SettingsLoaded() override { settingsVisible = true; }
  void SetInSync(bool value) override { inSync = value; }
  // Copies the sync flag at each refresh, so shownInSync tells whether the status line was updated
  // after the flag last changed.
  void UpdateStatusLine() override {
    ++statusUpdates;
    shownInSync = inSync;
  }
  void ClearClockEdited() override { clockEdited = false; }
  void SetBusyCursor(bool) override {}

  // Tick budget passed to every engine request made through this host.
  static constexpr int kTimeoutTicks = 70;
  TRequestEngine engine;
  bool linkActive = true;
  bool transferBusy = false;
  // Starts in display mode, so any mode a transfer sets and fails to undo shows up in
  // ExpectFlagsRestored.
  int pollMode = kDisplayMode;
  int pollRestarts = 0;
  bool throwInTraffic = false;
  bool busyDuringWfp = false;
  std::optional<std::string> passcode;
  int passcodeAsks = 0;
  int pagesStored = 0;
  bool pagesStorable = true;
  int pagesShown = 0;
  bool settingsVisible = false;
  bool inSync = false;
  int statusUpdates = 0;
  bool shownInSync = false;  // what the status line shows
  // Starts true so a test can see a transfer clear it.
  bool clockEdited = true;
  // One entry per RunTraffic call, in call order; modesInTraffic below is kept in step with it.
  std::vector<std::string> captions;
  std::vector<int> modesInTraffic;

 private:
  // Only a reference: the fixtures declare the simulator before the host, so it is built first and
  // outlives it.
  sim::TSimIndicator& sim_;
  std::deque<std::string> replies_;
  std::uint64_t entry_ = 0;
};

class SettingsTransferTest : public ::testing::Test {
 protected:
  // A full read that must end in sync, followed by clearing the simulator log, the captions and
  // the modes, so the test sees only its own traffic. A failed ASSERT here returns from this
  // helper only.
  void ReadAll() {
    transfer_.ReadSettings1Click();
    ASSERT_TRUE(host_.inSync);
    sim_.ClearLog();
    host_.captions.clear();
    host_.modesInTraffic.clear();
  }
  // The queries a fresh W830 model builds. The tests expect the base read before a write to send
  // exactly these, in this order.
  std::vector<std::string> BaseQueries() const {
    std::vector<std::string> queries, prefixes;
    w830::Tdata7400().BuildQueries(false, queries, prefixes);
    return queries;
  }
  // Every Write leaves these as they were before it.
  void ExpectFlagsRestored() {
    EXPECT_EQ(host_.pollMode, kDisplayMode);
    EXPECT_FALSE(host_.transferBusy);
    EXPECT_FALSE(host_.clockEdited);
  }

  // Declaration order is construction order here: simulator, host, both models, then the transfer
  // that binds them by reference.
  sim::TSimIndicator sim_{sim::Model::W830, 1};
  TFakeHost host_{sim_};
  w830::Tdata7400 working_;
  w830::Tdata7400 instrument_;
  TSettingsTransfer transfer_{host_, working_, instrument_};
  TScriptedPrompter prompter_;
};

TEST_F(SettingsTransferTest, ReadLoadsTheSameRepliesIntoBothModelsInReadMode) {
  // Sets the ID at the simulator before reading, so the read has a known value to bring back; "0"
  // is the simulator's acceptance.
  ASSERT_EQ(sim_.Feed("IDN\"Scale 4\";"), "0\r\n");
  transfer_.ReadSettings1Click();
  EXPECT_EQ(working_.InstrumentID, "Scale 4");
  std::vector<std::string> workingLines, instrumentLines;
  working_.BuildSetCommands(workingLines);
  instrument_.BuildSetCommands(instrumentLines);
  // Both models produce the same set commands only if they hold the same settings.
  EXPECT_EQ(workingLines, instrumentLines);
  EXPECT_EQ(host_.captions, std::vector<std::string>{"Read Settings from Instrument"});
  EXPECT_EQ(host_.modesInTraffic, std::vector<int>{TSettingsTransfer::kModeReadSettings});
  EXPECT_TRUE(host_.inSync);
  EXPECT_TRUE(host_.settingsVisible);
  EXPECT_EQ(host_.pagesShown, 1);
  ExpectFlagsRestored();
}

TEST_F(SettingsTransferTest, WriteOfAProtectedChangeUnlocksWritesOnlyItAndSaves) {
  sim_.SetPasscode("1234");
  ReadAll();
  // Flipping between 1 and 2 guarantees Units differs from what the indicator holds, whatever the
  // read found.
  working_.Units = instrument_.Units == 1 ? 2 : 1;
  const std::string changed = "ENU" + std::to_string(working_.Units);
  host_.inSync = false;
  host_.passcode = "1234";
  // Set true so ExpectFlagsRestored can show that the write cleared it.
  host_.clockEdited = true;

  transfer_.WriteSettings1Click();

  // Expected order: the base read, then the passcode query and the unlock, then only the changed
  // line, then the lock and the save.
  std::vector<std::string> expected = BaseQueries();
  for (const char* c : {"PCD?", "PCD1234"}) expected.push_back(c);
  expected.push_back(changed);
  for (const char* c : {"PCD", "TDD1"}) expected.push_back(c);
  EXPECT_EQ(sim_.Commands(), expected);
  EXPECT_EQ(sim_.Setting("ENU"), changed);
  EXPECT_EQ(instrument_.Units, working_.Units);
  EXPECT_EQ(sim_.Saves(), 1);
  EXPECT_EQ(host_.captions,
            (std::vector<std::string>{"Read Build Settings from Instrument", "Write Settings to Instrument"}));
  EXPECT_EQ(host_.modesInTraffic,
            (std::vector<int>{TSettingsTransfer::kModeReadSettings, TSettingsTransfer::kModeWriteSettings}));
  EXPECT_TRUE(host_.inSync);
  EXPECT_TRUE(prompter_.Messages().empty());
  ExpectFlagsRestored();
}

TEST_F(SettingsTransferTest, NoPasscodeAskedWhenTheIndicatorIsUnlocked) {
  ReadAll();
  working_.Units = instrument_.Units == 1 ? 2 : 1;
  transfer_.WriteSettings1Click();
  EXPECT_EQ(host_.passcodeAsks, 0);
  EXPECT_EQ(sim_.Setting("ENU"), "ENU" + std::to_string(working_.Units));
  EXPECT_TRUE(host_.inSync);
}

// Each way a write stops before anything is written: nothing reaches the indicator's
// settings, nothing is saved, the instrument model stays as it was, and the status
// line shows the unsent change at once, though the pages were in sync when Write
// was pressed. "PCD" alone, which would lock the indicator, never goes out.
struct TStoppedWrite {
  const char* name;
  // The number of entries in messages is also the number of OK answers scripted before the write.
  std::optional<std::string> passcode;  // what the user types, nothing = Cancel
  bool silentPasscodeQuery;
  std::vector<QString> messages;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const TStoppedWrite& c, std::ostream* os) { *os << c.name; }

class StoppedWriteTest : public SettingsTransferTest, public ::testing::WithParamInterface<TStoppedWrite> {};

TEST_P(StoppedWriteTest, LeavesTheIndicatorAloneAndShowsOutOfSync) {
  const TStoppedWrite& c = GetParam();
  sim_.SetPasscode("1234");
  ReadAll();
  // Taken after the read, so it is what the indicator held before the stopped write.
  const std::string before = sim_.Setting("ENU");
  working_.Units = instrument_.Units == 1 ? 2 : 1;
  host_.passcode = c.passcode;
  if (c.silentPasscodeQuery) {
    sim::TSimFaults silent;
    silent.silent = true;
    // Only commands with this mnemonic go unanswered; the base read still succeeds.
    sim_.SetCommandFaults("PCD", silent);
  }
  for (std::size_t i = 0; i < c.messages.size(); ++i) prompter_.AnswerMessage(mrOk);

  transfer_.WriteSettings1Click();

  EXPECT_EQ(sim_.Setting("ENU"), before);
  EXPECT_EQ(sim_.Saves(), 0);
  const std::vector<std::string> sent = sim_.Commands();
  // No save and no lone lock may go out on any of these ways out.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "TDD1"), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "PCD"), 0);
  EXPECT_NE(instrument_.Units, working_.Units);
  EXPECT_FALSE(host_.inSync);
  EXPECT_FALSE(host_.shownInSync);
  EXPECT_EQ(prompter_.Messages(), c.messages);
  ExpectFlagsRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedWriteTest,
    ::testing::Values(TStoppedWrite{"PasscodeCancelled", std::nullopt, false, {}},
                      TStoppedWrite{"PasscodeEmpty", std::string(), false, {}},
                      TStoppedWrite{"PasscodeRefused", std::string("9999"), false, {"Invalid Setting"}},
                      TStoppedWrite{"PasscodeQueryUnanswered", std::string("1234"), true,
                                    {"Instrument Not Responding"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A base read given up on says so once; the indicator is still told to save, and
// the unsent change shows. A read given up on loads nothing and shows nothing known.
TEST_F(SettingsTransferTest, SilentIndicatorGivesUpTheBuildReadSavesAndShowsOutOfSync) {
  ReadAll();
  working_.Units = instrument_.Units == 1 ? 2 : 1;
  sim::TSimFaults silent;
  silent.silent = true;
  sim_.SetFaults(silent);
  prompter_.AnswerMessage(mrOk);

  transfer_.WriteSettings1Click();

  // The first query is sent four times before the read gives up, and the save follows: five
  // commands in all.
  std::vector<std::string> expected(4, BaseQueries().front());
  expected.push_back("TDD1");
  EXPECT_EQ(sim_.Commands(), expected);
  EXPECT_EQ(prompter_.Messages(), std::vector<QString>{"Instrument Not Responding"});
  EXPECT_FALSE(host_.inSync);
  EXPECT_FALSE(host_.shownInSync);
  EXPECT_NE(instrument_.Units, working_.Units);
  ExpectFlagsRestored();
}

TEST_F(SettingsTransferTest, SilentIndicatorOnReadChangesNoModelAndShowsOutOfSync) {
  ReadAll();
  // The ID changes at the indicator after ReadAll, so loading it would show up in the working
  // model.
  ASSERT_EQ(sim_.Feed("IDN\"Scale 4\";"), "0\r\n");
  sim::TSimFaults silent;
  silent.silent = true;
  sim_.SetFaults(silent);
  prompter_.AnswerMessage(mrOk);
  const int shown = host_.pagesShown;
  transfer_.ReadSettings1Click();
  EXPECT_EQ(sim_.Commands().size(), 5u);  // the IDN set above, then four sends of the first query
  // The empty ID is what the earlier read left, so the value set since then was not loaded.
  EXPECT_EQ(working_.InstrumentID, "");
  EXPECT_EQ(prompter_.Messages(), std::vector<QString>{"Instrument Not Responding"});
  EXPECT_FALSE(host_.inSync);
  EXPECT_FALSE(host_.shownInSync);
  EXPECT_EQ(host_.pagesShown, shown) << "the pages keep what they show, typing included";
  ExpectFlagsRestored();
}

// A Cancel of the technician's own learns nothing and loses nothing.
TEST_F(SettingsTransferTest, AReadCancelledKeepsTheSyncState) {
  ReadAll();
  // Reports kNotSent without touching the simulator, as a Cancel in the dialog does.
  struct TCancellingHost : TFakeHost {
    using TFakeHost::TFakeHost;
    TSettingsTransfer::TTrafficResult RunTraffic(const std::string&, const std::vector<std::string>&,
                                                 const std::vector<std::string>&, std::vector<std::string>&) override {
      return {TRequestOutcome::kNotSent, {}};
    }
  } host{sim_};
  host.inSync = true;
  // A second transfer bound to the cancelling host; the fixture's own transfer keeps its normal
  // host.
  TSettingsTransfer transfer{host, working_, instrument_};
  transfer.ReadSettings1Click();
  EXPECT_TRUE(host.inSync);
  EXPECT_TRUE(prompter_.Messages().empty());
}

// A line or query the indicator keeps refusing is named, with what was left undone.
struct TRefusal {
  const char* name;
  bool write;          // else a read
  const char* refused; // mnemonic the indicator refuses
  // A "$" in the text is replaced by the written line the test builds.
  QString message;
};

void PrintTo(const TRefusal& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public SettingsTransferTest, public ::testing::WithParamInterface<TRefusal> {};

TEST_P(RefusalTest, NamesTheLineAndLeavesOutOfSync) {
  const TRefusal& c = GetParam();
  ReadAll();
  // Jitter and Average both change so the ASF line differs from the indicator's. A write then
  // sends it, and a read meets the refused mnemonic among its queries.
  working_.Jitter = instrument_.Jitter == 1 ? 2 : 1;
  working_.Average = instrument_.Average == 1 ? 2 : 1;
  sim::TSimFaults refuse;
  // The simulator refuses every command with this mnemonic, so no retry can get it through.
  refuse.rejectAll = true;
  sim_.SetCommandFaults(c.refused, refuse);
  prompter_.AnswerMessage(mrOk);

  if (c.write)
    transfer_.WriteSettings1Click();
  else
    transfer_.ReadSettings1Click();

  // The written line carries Average then Jitter: with Average 2 and Jitter 1 it reads "ASF2,1".
  const QString line = QString::fromStdString("ASF" + std::to_string(working_.Average) + "," +
                                              std::to_string(working_.Jitter));
  EXPECT_EQ(prompter_.Messages(), std::vector<QString>{QString(c.message).replace("$", line)});
  EXPECT_FALSE(host_.inSync);
  EXPECT_FALSE(host_.shownInSync);
  const std::vector<std::string> sent = sim_.Commands();
  // After a refusal a write still sends the save once; a read never sends it.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "TDD1"), c.write ? 1 : 0);
  ExpectFlagsRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        TRefusal{"ReadQuery", false, "ENU", "The indicator refused \"ENU?\" (Units); no settings were read."},
        TRefusal{"IndexedQuery", false, "IAD", "The indicator refused \"IAD?1\" (Range 1); no settings were read."},
        TRefusal{"BuildReadQuery", true, "IDN",
                 "The indicator refused \"IDN?\" (Instrument ID); no settings were written."},
        TRefusal{"WrittenLine", true, "ASF",
                 "The indicator refused \"$\" (Averaging); the settings after it were not written."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTransferTest, NothingToWriteSkipsTheBuildReadButSyncsAndSaves) {
  ReadAll();
  transfer_.WriteSettings1Click();
  // With no change there is no build read and no traffic dialog, only the save. The pages are
  // still stored once.
  EXPECT_EQ(sim_.Commands(), std::vector<std::string>{"TDD1"});
  EXPECT_TRUE(host_.captions.empty());
  EXPECT_TRUE(host_.inSync);
  EXPECT_EQ(host_.pagesStored, 1);
}

TEST_F(SettingsTransferTest, ChangesTheIndicatorAlreadyHoldsAreNotWritten) {
  ReadAll();
  // Two changes, both already made at the indicator's own keys.
  working_.Units = instrument_.Units == 1 ? 2 : 1;
  // Adding 1000 guarantees the calibration weight differs from the indicator's.
  working_.CalWeight = instrument_.CalWeight + 1000;
  // Both changes go straight to the simulator, so the base read finds them there and no line,
  // passcode or lock follows it.
  ASSERT_EQ(sim_.Feed("ENU" + std::to_string(working_.Units) + ";"), "0\r\n");
  ASSERT_EQ(sim_.Feed("CWT" + std::to_string(working_.CalWeight) + ";"), "0\r\n");
  sim_.ClearLog();
  transfer_.WriteSettings1Click();
  std::vector<std::string> expected = BaseQueries();
  expected.push_back("TDD1");
  EXPECT_EQ(sim_.Commands(), expected);
  EXPECT_TRUE(host_.inSync);
}

TEST_F(SettingsTransferTest, WriteNeedsShownSettingsAndALink) {
  // With no settings shown yet, the pages are stored but nothing is sent and no box appears.
  transfer_.WriteSettings1Click();
  EXPECT_EQ(host_.pagesStored, 1);  // stored even when nothing is written
  EXPECT_TRUE(prompter_.Messages().empty());
  host_.settingsVisible = true;
  host_.linkActive = false;
  // One OK for each of the two "Instrument Not Connected" boxes, the write's and the read's.
  prompter_.AnswerMessage(mrOk);
  prompter_.AnswerMessage(mrOk);
  transfer_.WriteSettings1Click();
  transfer_.ReadSettings1Click();
  EXPECT_EQ(prompter_.Messages(),
            (std::vector<QString>{"Instrument Not Connected", "Instrument Not Connected"}));
  // No ReadAll ran in this test, so the log is empty only if neither call reached the simulator.
  EXPECT_TRUE(sim_.Commands().empty());
  EXPECT_FALSE(host_.transferBusy);
}

TEST_F(SettingsTransferTest, AnExceptionInTheTransferStillRestoresModeAndFlags) {
  ReadAll();
  working_.Units = instrument_.Units == 1 ? 2 : 1;
  host_.throwInTraffic = true;
  host_.clockEdited = true;
  EXPECT_THROW(transfer_.WriteSettings1Click(), std::runtime_error);
  ExpectFlagsRestored();
  // Set again so the read's restore is checked on its own, not on what the write left.
  host_.clockEdited = true;
  EXPECT_THROW(transfer_.ReadSettings1Click(), std::runtime_error);
  ExpectFlagsRestored();
}

TEST_F(SettingsTransferTest, SyncCheckOnlyEverClearsTheFlag) {
  ReadAll();
  transfer_.CheckSettingsSync();
  EXPECT_TRUE(host_.inSync);
  working_.Jitter = instrument_.Jitter + 1;
  transfer_.CheckSettingsSync();
  EXPECT_FALSE(host_.inSync);
  // Making the values equal again does not set the flag back: only a transfer restores sync.
  working_.Jitter = instrument_.Jitter;
  transfer_.CheckSettingsSync();
  EXPECT_FALSE(host_.inSync);
}

// Connected, a settings file waits for the indicator's "WFP?" with the polls paused;
// unanswered, it loads nothing.
TEST_F(SettingsTransferTest, OpenWhileConnectedAsksWfpFirstWithPollsPaused) {
  const std::vector<std::string> file = {"ADR5"};
  // The unanswered pass runs first, so the cumulative store count is still 0 there and 1 after the
  // answered pass.
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "answered" : "unanswered");
    sim::TSimFaults faults;
    faults.silent = !answered;
    sim_.SetFaults(faults);
    sim_.ClearLog();
    working_.Address = 0;
    EXPECT_EQ(transfer_.OpenSettingsFile(file, "scale.vis"), answered);
    // Only WFP? reaches the indicator; the file's ADR5 line is loaded into the working model,
    // never sent.
    EXPECT_EQ(sim_.Commands(), std::vector<std::string>{"WFP?"});
    EXPECT_TRUE(host_.busyDuringWfp);
    EXPECT_FALSE(host_.transferBusy);
    EXPECT_EQ(working_.Address, answered ? 5 : 0);
    EXPECT_EQ(host_.settingsVisible, answered);
    EXPECT_EQ(host_.pagesStored, answered ? 1 : 0) << "the pages are stored before the file loads";
  }
  // A loaded file changes only the working model; the instrument model keeps what it had.
  EXPECT_EQ(instrument_.Address, 0);
}

// The W840 saves ("TDD1") before it locks its settings again, and also when there
// is nothing to write; a base read that gave up still leaves the sync state alone.
struct TW840Write {
  const char* name;
  bool changeUnits;
  bool heldAlready;  // the indicator holds the changes already
  bool silent;
  std::vector<std::string> ending;  // what follows the base read, or everything when there is none
  // Whether the base read's queries come before the ending.
  bool baseRead;
  bool inSync;
};

void PrintTo(const TW840Write& c, std::ostream* os) { *os << c.name; }

class W840WriteTest : public ::testing::TestWithParam<TW840Write> {
 protected:
  sim::TSimIndicator sim_{sim::Model::W840, 1};
  TFakeHost host_{sim_};
  w840::Tdata7400 working_;
  w840::Tdata7400 instrument_;
  // The fourth argument is true here, as ClosingTest sets it for the W840 model.
  TSettingsTransfer transfer_{host_, working_, instrument_, true};
  TScriptedPrompter prompter_;
};

TEST_P(W840WriteTest, EndsWithTheW840sSaves) {
  const TW840Write& c = GetParam();
  transfer_.ReadSettings1Click();
  ASSERT_TRUE(host_.inSync);
  if (c.changeUnits) {
    working_.Units = instrument_.Units == 1 ? 2 : 1;
    // Cleared as an edit would, so the case's inSync shows what the write itself set.
    host_.inSync = false;
  }
  if (c.heldAlready) {
    // Two of them: a single line is always written.
    working_.CalWeight = instrument_.CalWeight + 1000;
    ASSERT_EQ(sim_.Feed("ENU" + std::to_string(working_.Units) + ";"), "0\r\n");
    ASSERT_EQ(sim_.Feed("CWT" + std::to_string(working_.CalWeight) + ";"), "0\r\n");
  }
  if (c.silent) {
    // Only silent is set; every other fault stays at its default.
    sim_.SetFaults({.silent = true});
    prompter_.AnswerMessage(mrOk);
  }
  sim_.ClearLog();

  transfer_.WriteSettings1Click();

  std::vector<std::string> expected;
  if (c.baseRead) {
    std::vector<std::string> prefixes;
    working_.BuildQueries(false, expected, prefixes);
    // Given up on, the base read is four sends of its first query.
    if (c.silent) expected.assign(4, expected.front());
  }
  expected.insert(expected.end(), c.ending.begin(), c.ending.end());
  EXPECT_EQ(sim_.Commands(), expected);
  EXPECT_EQ(host_.inSync, c.inSync);
  EXPECT_FALSE(host_.transferBusy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, W840WriteTest,
    ::testing::Values(TW840Write{"AChange", true, false, false, {"PCD?", "ENU1", "TDD1", "PCD", "TDD1"}, true, true},
                      TW840Write{"NothingChanged", false, false, false, {"TDD1", "TDD1"}, false, true},
                      TW840Write{"ChangesTheIndicatorHolds", true, true, false, {"TDD1", "TDD1"}, true, true},
                      TW840Write{"ASilentIndicator", true, false, true, {"TDD1", "TDD1"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The closing lock and saves go out after the written lines whatever their own
// answers are, and a write whose lines were all taken ends in sync with no box.
struct TClosing {
  const char* name;
  sim::Model model;
  const char* fault;  // the mnemonic whose commands go unanswered or are refused
  bool silent;        // else refused
  std::vector<std::string> ending;  // what follows the base read; "$" is the written line
};

void PrintTo(const TClosing& c, std::ostream* os) { *os << c.name; }

class ClosingTest : public ::testing::TestWithParam<TClosing> {
 protected:
  // Builds a fresh model of the parameter's kind behind TSettingsModel, so one fixture serves both
  // models.
  static std::unique_ptr<TSettingsModel> Model(sim::Model model) {
    if (model == sim::Model::W830) return std::make_unique<w830::Tdata7400>();
    return std::make_unique<w840::Tdata7400>();
  }
  // The members read GetParam() as they are built, simulator first, in declaration order.
  sim::TSimIndicator sim_{GetParam().model, 1};
  TFakeHost host_{sim_};
  std::unique_ptr<TSettingsModel> working_ = Model(GetParam().model);
  std::unique_ptr<TSettingsModel> instrument_ = Model(GetParam().model);
  TSettingsTransfer transfer_{host_, *working_, *instrument_, GetParam().model == sim::Model::W840};
  TScriptedPrompter prompter_;
};

TEST_P(ClosingTest, GoOutAfterTheWrittenLinesAndShowNoBox) {
  const TClosing& c = GetParam();
  transfer_.ReadSettings1Click();
  ASSERT_TRUE(host_.inSync);
  // Only Jitter changes, so exactly one line, the ASF line, is written before the closing
  // commands.
  working_->Jitter = instrument_->Jitter == 1 ? 2 : 1;
  const std::string line = "ASF" + std::to_string(working_->Average) + "," + std::to_string(working_->Jitter);
  sim::TSimFaults fault;
  fault.silent = c.silent;
  // A case is either silent or refused for its mnemonic, never both.
  fault.rejectAll = !c.silent;
  sim_.SetCommandFaults(c.fault, fault);
  sim_.ClearLog();

  transfer_.WriteSettings1Click();

  std::vector<std::string> expected, prefixes;
  working_->BuildQueries(false, expected, prefixes);
  for (const std::string& command : c.ending) expected.push_back(command == "$" ? line : command);
  EXPECT_EQ(sim_.Commands(), expected);
  // The written line was taken and the model followed it, whatever became of the lock and the save
  // after it.
  EXPECT_EQ(sim_.Setting("ASF"), line);
  EXPECT_EQ(instrument_->Jitter, working_->Jitter);
  EXPECT_TRUE(host_.inSync);
  EXPECT_TRUE(host_.shownInSync);
  EXPECT_TRUE(prompter_.Messages().empty());
  EXPECT_FALSE(host_.transferBusy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosingTest,
    ::testing::Values(TClosing{"W830LockUnanswered", sim::Model::W830, "PCD", true, {"$", "PCD", "TDD1"}},
                      TClosing{"W830LockRefused", sim::Model::W830, "PCD", false, {"$", "PCD", "TDD1"}},
                      TClosing{"W830SaveUnanswered", sim::Model::W830, "TDD", true, {"$", "PCD", "TDD1"}},
                      TClosing{"W840SaveUnanswered", sim::Model::W840, "TDD", true, {"$", "TDD1", "PCD", "TDD1"}},
                      TClosing{"W840LockUnanswered", sim::Model::W840, "PCD", true, {"$", "TDD1", "PCD", "TDD1"}},
                      TClosing{"W840SaveRefused", sim::Model::W840, "TDD", false, {"$", "TDD1", "PCD", "TDD1"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
