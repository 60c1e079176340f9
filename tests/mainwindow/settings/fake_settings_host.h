/*
 * Stands in for the main window's side of a settings transfer by feeding each command straight
 * into a simulated indicator, with a semicolon added and line ends cut from the reply. Single
 * queries go through a real TRequestEngine. Its Send queues the reply, and its PumpOnce hands one
 * queued reply to Dispatch or, when none waits, ticks the engine's clock, so timeouts only advance
 * while the indicator is silent. Bulk traffic runs a TTrafficSteps machine in a loop until it
 * stops running. Tests set some public fields to steer the transfer and read the counters and
 * flags that record what it asked of the host.
 */
#pragma once
// The main window's part of a settings transfer for the transfer's own tests: the
// transfer dialog's step machine ticked at once, the real request engine under the
// queries (its clock ticked by the pump) and the simulated indicator fed directly.
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/trafficsteps.h"
#include "mainwindow/settings/settingstransfer.h"
#include "mainwindow/wire/replyhandlers.h"
#include "tests/support/scripted_prompter.h"
#include "tools/sim/sim_indicator.h"

// Poll mode a fresh host reports until SetPollMode changes it.
inline constexpr int kDisplayMode = 1;

// Drops every trailing CR and LF, so "0\r\n" becomes "0"; a reply made only of line ends becomes
// empty, which the callers count as no answer.
inline std::string StripLineEnd(std::string reply) {
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
  return reply;
}

class TFakeSettingsHost : public TSettingsTransfer::THost {
 public:
  explicit TFakeSettingsHost(sim::TSimIndicator& indicator) : sim_(indicator) {
    engine.LinkActive = [this] { return linkActive; };
    // Each command is answered at once, but a non-empty reply waits in replies_ for PumpOnce; the
    // entry number returned goes up by one per send, from 1.
    engine.Send = [this](const std::string& command, bool, int, const TReplyShape&) {
      const std::string reply = StripLineEnd(sim_.Feed(command + ";"));
      if (!reply.empty()) replies_.push_back(reply);
      return ++entry_;
    };
    engine.ShowNotResponding = [] { Prompter().ShowMessage(QStringLiteral("Instrument Not Responding")); };
    engine.ShowFailure = [](const std::string& message) {
      Prompter().MessageDlg(QString::fromLatin1(message.c_str()), TMsgDlgType::mtError, mbOK);
    };
    // One step per call: a queued reply is dispatched under the number of the latest send,
    // otherwise the engine's clock ticks once.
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
  TSettingsTransfer::TTrafficResult RunTraffic(const std::string& caption, const std::vector<std::string>& commands,
                                               const std::vector<std::string>& replySlots,
                                               std::vector<std::string>& replies) override {
    // Caption and poll mode are recorded before the throw, so a test can see the traffic was
    // started even when it fails.
    captions.push_back(caption);
    modesInTraffic.push_back(pollMode);
    if (throwInTraffic) throw std::runtime_error("link failure");
    TTrafficSteps steps;
    steps.SetCommands(commands, replySlots);
    steps.Start();
    auto outcome = TTrafficSteps::TOutcome::kRunning;
    // The simulator answers inside the send callback, so each reply reaches the steps before the
    // next Tick.
    while (outcome == TTrafficSteps::TOutcome::kRunning) {
      outcome = steps.Tick([&](const std::string& command) {
        const std::string reply = StripLineEnd(sim_.Feed(command + ";"));
        if (!reply.empty()) steps.ReplyReceived(reply);
      });
    }
    // On giving up, the out-parameter replies is left as it was; steps.Refused() tells a refusal
    // apart from silence.
    if (outcome == TTrafficSteps::TOutcome::kGaveUp) {
      if (steps.Refused()) return {TRequestOutcome::kRefused, steps.FailedCommand()};
      // As the window does: the rest of the action knows it went unanswered.
      engine.MarkUnanswered();
      return {TRequestOutcome::kUnanswered, steps.FailedCommand()};
    }
    // Replies are copied out only when the steps finish without giving up, with a default-built
    // result.
    replies = steps.Replies();
    return {};
  }
  std::optional<int32_t> QueryInteger(const std::string& command, const std::string& prefix) override {
    // A failed request gives nullopt; otherwise the value is read from the engine's context after
    // the request.
    if (!engine.Request(command, false, kTimeoutTicks, IntegerReply, prefix)) return std::nullopt;
    return engine.Context().replyValue;
  }
  // Goes around the engine, sending directly to the simulator; it notes whether a transfer was
  // marked busy at this moment, and any non-empty reply other than "?" counts as true.
  bool QueryWfp() override {
    busyDuringWfp = transferBusy;
    const std::string reply = StripLineEnd(sim_.Feed("WFP?;"));
    return !reply.empty() && reply != "?";
  }
  bool QuerySet(const std::string& command) override {
    return engine.Request(command, false, kTimeoutTicks, SetReply, {});
  }
  void SendClosing(const std::string& command) override {
    // Nothing waits on this request's answer.
    engine.RequestUnheeded(command, false, kTimeoutTicks, SetReply);
  }
  std::optional<std::string> AskPasscode() override {
    ++passcodeAsks;
    // nullopt until a test sets passcode.
    return passcode;
  }
  bool ControlsToSettings() override {
    ++pagesStored;
    // Returning pagesStorable lets a test make storing the pages fail.
    return pagesStorable;
  }
  void SettingsToControls() override { ++pagesShown; }
  bool SettingsPagesShown() const override { return settingsVisible; }
  void SettingsLoaded() override { settingsVisible = true; }
  void SetInSync(bool value) override { inSync = value; }
  void UpdateStatusLine() override {
    ++statusUpdates;
    // Captures inSync at the time of the update, so a later SetInSync without a status update
    // shows up as a difference.
    shownInSync = inSync;
  }
  void ClearClockEdited() override { clockEdited = false; }
  void SetBusyCursor(bool) override {}

  // Timeout in engine ticks for every request; ticks only happen on pumps that find no reply
  // waiting.
  static constexpr int kTimeoutTicks = 70;
  TRequestEngine engine;
  bool linkActive = true;
  bool transferBusy = false;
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
  // Starts true so a call to ClearClockEdited is visible.
  bool clockEdited = true;
  std::vector<std::string> captions;
  std::vector<int> modesInTraffic;

 private:
  // Held by reference: the indicator must outlive the host.
  sim::TSimIndicator& sim_;
  std::deque<std::string> replies_;
  // Number of the latest send, 0 before any.
  std::uint64_t entry_ = 0;
};
