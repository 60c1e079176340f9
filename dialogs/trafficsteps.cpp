/*
 * Runs a transfer's command list: SetCommands loads it, Start resets the per-run state, and each
 * Tick either counts down a delay or sends the current command. ReplyReceived appends a reply to
 * the current slot and advances, while "?" only marks the try refused; both zero the delay, so the
 * next tick acts at once. Start leaves the list and index alone, so SetCommands comes first.
 */
#include "dialogs/trafficsteps.h"

void TTrafficSteps::SetCommands(const std::vector<std::string>& commands, const std::vector<std::string>& replySlots) {
  Clear();
  // A command past the end of replySlots gets an empty slot and so expects no reply.
  for (std::size_t i = 0; i < commands.size(); ++i) AddCommand(commands[i], i < replySlots.size() ? replySlots[i] : "");
}

void TTrafficSteps::AddCommand(const std::string& command, const std::string& slot) {
  commands_.push_back(command);
  replies_.push_back(slot);
  ++progressMax_;
}

void TTrafficSteps::Clear() {
  commands_.clear();
  replies_.clear();
  progressMax_ = 0;
  progress_ = 0;
  commandIndex_ = 0;
}

void TTrafficSteps::Start() {
  awaitingReply_ = false;
  delayTicks_ = kStartDelayTicks;
  sendCount_ = 0;
  lastTryRefused_ = false;
  failedCommand_.clear();
  refused_ = false;
}

TTrafficSteps::TOutcome TTrafficSteps::Tick(const TSend& send, bool linkClear) {
  if (delayTicks_ > 0) {
    --delayTicks_;
    return TOutcome::kRunning;
  }
  if (commandIndex_ >= commands_.size()) return TOutcome::kDone;
  if (!linkClear) return TOutcome::kRunning;
  // The wait starts before the send, so that a reply however early finds it.
  const std::string command = commands_[commandIndex_];
  // No reply expected: the index moves on now, and the next command waits five ticks.
  if (replies_[commandIndex_].empty()) {
    delayTicks_ = kNoReplyDelayTicks;
    sendCount_ = 0;
    awaitingReply_ = false;
    ++commandIndex_;
  } else {
    delayTicks_ = kReplyWaitTicks;
    ++sendCount_;
    awaitingReply_ = true;
  }
  // With kMaxSends 3, a command's fourth send is its last: it still goes out, and kGaveUp returns
  // in the same tick.
  const bool lastTry = sendCount_ > kMaxSends;
  const bool refused = lastTryRefused_;
  lastTryRefused_ = false;
  send(command);
  if (lastTry) {
    failedCommand_ = command;
    refused_ = refused;
    // Given up: a reply that still comes in must find nothing to fill.
    commands_.clear();
    replies_.clear();
    awaitingReply_ = false;
    return TOutcome::kGaveUp;
  }
  return TOutcome::kRunning;
}

void TTrafficSteps::ReplyReceived(const std::string& reply) {
  if (reply == "?") {
    if (awaitingReply_) lastTryRefused_ = true;
  } else {
    if (awaitingReply_ && commandIndex_ < replies_.size()) {
      awaitingReply_ = false;
      sendCount_ = 0;
      replies_[commandIndex_] += reply;
      ++commandIndex_;
    }
    ++progress_;
  }
  delayTicks_ = 0;
}

void TTrafficSteps::Cancel() {
  commands_.clear();
  replies_.clear();
  delayTicks_ = 0;
  awaitingReply_ = false;
}
