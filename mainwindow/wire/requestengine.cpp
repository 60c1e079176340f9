/*
 * Sends one command at a time and pumps events until the reply, the time-out or a lost link ends
 * the wait. Run keeps a single TWait on its own stack and points current_ at it. Dispatch, Tick
 * and Abort, reached from the events Run pumps, finish it through that pointer. Delays nest as a
 * chain of TDelay records on the stacks of DelayTicks calls, and each tick counts every one down.
 * All handlers share context_: prefix and failureMessage are set afresh for each Request, while
 * loaded values stay until overwritten.
 */
#include "mainwindow/wire/requestengine.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// The replies the handler would take, tried on a context of their own so that
// trying one loads nothing.
TReplyShape ShapeOf(const TReplyHandler& handler, const std::string& prefix) {
  // The shape holds its own copies of handler and prefix, so it can be tried after this call
  // returns. A fresh context has no model and no settingsChanged, so a trial loads nothing.
  return [handler, prefix](const std::string& reply) {
    TReplyContext trial;
    trial.prefix = prefix;
    // A Fail verdict also counts as a fit, because a "?" is the answer to a command that only
    // acknowledges.
    return handler(trial, reply) != TReplyVerdict::Wait;
  };
}

}  // namespace

TRequestEngine::TRequestEngine() {
  // This waits for an event, so every wait loop below sleeps between replies and ticks rather than
  // spinning.
  PumpOnce = [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); };
}

void TRequestEngine::NotifyBusy() {
  if (BusyChanged) BusyChanged();
}

bool TRequestEngine::Request(const std::string& command, bool stxEtx, int timeoutTicks,
                             const TReplyHandler& handler, const std::string& prefix) {
  return Run(command, stxEtx, timeoutTicks, handler, prefix, TMode::kHeeded);
}

void TRequestEngine::RequestUnheeded(const std::string& command, bool stxEtx, int timeoutTicks,
                                     const TReplyHandler& handler) {
  Run(command, stxEtx, timeoutTicks, handler, {}, TMode::kUnheeded);
}

bool TRequestEngine::RequestTellingRefusalItself(const std::string& command, bool stxEtx, int timeoutTicks,
                                                 const TReplyHandler& handler, const std::string& prefix) {
  return Run(command, stxEtx, timeoutTicks, handler, prefix, TMode::kCallerTellsRefusal);
}

bool TRequestEngine::RequestTellingFailureItself(const std::string& command, bool stxEtx, int timeoutTicks,
                                                 const TReplyHandler& handler, const std::string& prefix) {
  return Run(command, stxEtx, timeoutTicks, handler, prefix, TMode::kCallerTellsFailure);
}

bool TRequestEngine::Run(const std::string& command, bool stxEtx, int timeoutTicks, const TReplyHandler& handler,
                         const std::string& prefix, TMode mode) {
  const bool heeded = mode != TMode::kUnheeded;
  // Refused before anything is touched: another wait is under way, this action already went
  // unanswered (heeded modes only), or there is no link.
  if (current_ || (heeded && quiet_) || !LinkActive || !LinkActive()) {
    // A nested attempt leaves the waiting Request's account to that Request.
    if (!current_) outcome_ = TRequestOutcome::kNotSent;
    return false;
  }
  // current_ points into this frame. Every path from here reaches the line that clears it before
  // Run returns.
  TWait wait;
  wait.countdown = timeoutTicks;
  current_ = &wait;
  NotifyBusy();
  // Every reply owed to an earlier command comes, or is waited out, first.
  while (!wait.done && LinkClear && !LinkClear()) PumpOnce();
  // A command whose answer nobody looks at loads nothing: it goes out as it is.
  if (!wait.done && heeded && InStep && !InStep()) BringInStep(wait, timeoutTicks);
  // Abort during the pumps above, or a step query that got no answer, has already ended the wait.
  if (!wait.done) {
    wait.handler = handler;
    context_.prefix = prefix;
    context_.failureMessage.clear();
    // With no Send, or when the link sends nothing, entry stays 0 and the wait ends at once.
    if (Send) wait.entry = Send(command, stxEtx, timeoutTicks, ShapeOf(handler, prefix));
    if (wait.entry == 0) Finish(wait, false);
  }
  while (!wait.done) PumpOnce();
  // The link is told on every ending, acceptance included, that this entry is no longer waited
  // for.
  if (wait.entry != 0 && GiveUp) GiveUp(wait.entry);
  // The message is taken and cleared so that no later Request shows this one's box.
  const std::string failure = std::move(context_.failureMessage);
  context_.failureMessage.clear();
  // Only a plain Request shows the handler's box. Both Telling modes leave it to the caller.
  if (mode == TMode::kHeeded && !failure.empty() && ShowFailure) ShowFailure(failure);
  // Unanswered comes from the time-out, or from a "?" where only numbers answer. An unheeded
  // command neither shows a box nor silences the action.
  if (heeded && wait.unanswered) {
    if (mode != TMode::kCallerTellsFailure && ShowNotResponding) ShowNotResponding();
    MarkUnanswered();
  }
  // current_ is cleared before BusyChanged so that listeners see the engine idle.
  current_ = nullptr;
  outcome_ = OutcomeOf(wait);
  NotifyBusy();
  return outcome_ == TRequestOutcome::kAccepted;
}

void TRequestEngine::BringInStep(TWait& wait, int timeoutTicks) {
  wait.handler = StepReply;
  wait.stepQuery = true;
  // The step query runs on the caller's TWait under its own time-out. The Request's time-out is
  // restored only if the answer comes.
  wait.countdown = stepTimeoutTicks;
  context_.prefix.clear();
  if (Send) wait.entry = Send(kStepQuery, false, stepTimeoutTicks, ShapeOf(StepReply, {}));
  if (wait.entry == 0) {
    Finish(wait, false);
    return;
  }
  while (!wait.done) PumpOnce();
  if (GiveUp) GiveUp(wait.entry);
  // Without an answer the wait stays done and failed, and Run then sends nothing.
  if (!wait.accepted) return;
  if (StepRegained) StepRegained();
  // Reset so that the real command starts a fresh wait with its own entry and time-out.
  wait.done = wait.accepted = wait.stepQuery = false;
  wait.entry = 0;
  wait.countdown = timeoutTicks;
}

bool TRequestEngine::RegainStep() {
  if (!InStep || InStep()) return true;
  if (current_ || !LinkActive || !LinkActive()) return false;
  TWait wait;
  current_ = &wait;
  NotifyBusy();
  // No command follows, so the time-out passed here is never used.
  BringInStep(wait, 0);
  current_ = nullptr;
  NotifyBusy();
  // BringInStep clears done only when the answer came.
  return !wait.done;
}

TRequestOutcome TRequestEngine::OutcomeOf(const TWait& wait) {
  // A wait with a time-out of 0 keeps countdown 0 even when accepted, so it ends as kRefused and
  // Run returns false. An abort is checked before silence, so a lost link wins.
  if (wait.accepted && wait.countdown > 0) return TRequestOutcome::kAccepted;
  if (wait.aborted) return TRequestOutcome::kLinkLost;
  if (wait.unanswered) return TRequestOutcome::kUnanswered;
  if (wait.entry == 0) return TRequestOutcome::kNotSent;
  return TRequestOutcome::kRefused;
}

bool TRequestEngine::DelayTicks(int n) {
  // The new delay goes on the front of the chain, linked to any delay whose pump is running this
  // one.
  TDelay delay{n, false, delay_};
  delay_ = &delay;
  while (delay.ticks > 0 && !delay.aborted) PumpOnce();
  // The delay is unlinked before its frame ends.
  delay_ = delay.outer;
  return !delay.aborted;
}

void TRequestEngine::Finish(TWait& wait, bool accepted) {
  wait.done = true;
  wait.accepted = accepted;
  // A zeroed countdown keeps a failed wait from ever reading as kAccepted.
  if (!accepted) wait.countdown = 0;
}

bool TRequestEngine::Dispatch(std::uint64_t entry, const std::string& reply) {
  TWait* wait = current_;
  // A reply for another entry, or one that comes after the wait ended, is returned as no one's.
  if (!wait || wait->done || wait->entry != entry || !wait->handler) return false;
  const TReplyVerdict verdict = wait->handler(context_, reply);
  // The handler's callbacks may pump events in which Abort ends this wait. Its verdict is then
  // dropped, but the reply still counts as taken.
  if (wait != current_ || wait->done) return true;
  switch (verdict) {
    case TReplyVerdict::Accept:
      Finish(*wait, true);
      return true;
    case TReplyVerdict::Fail:
      Finish(*wait, false);
      return true;
    case TReplyVerdict::Wait:
      break;
  }
  // Before the step query's answer a "?" may be an earlier command's, come late.
  if (reply != "?" || wait->stepQuery) return false;
  // The indicator refused a query whose handler takes only numbers: this was its
  // answer, and no other is coming.
  wait->unanswered = true;
  Finish(*wait, false);
  return true;
}

bool TRequestEngine::Tick() {
  // Every delay in the chain counts down, not only the innermost.
  for (TDelay* delay = delay_; delay; delay = delay->outer)
    if (delay->ticks > 0) --delay->ticks;
  TWait* wait = current_;
  if (!wait || wait->done || wait->entry == 0) return false;
  // No counting while the link is down.
  if (!LinkActive || !LinkActive() || wait->countdown <= 0) return false;
  // A countdown of 70 ends the wait on the 70th tick after sending, about 700 ms.
  if (--wait->countdown > 0) return false;
  wait->unanswered = true;
  Finish(*wait, false);
  return true;
}

void TRequestEngine::Abort() {
  if (current_ && !current_->done) {
    current_->aborted = true;
    Finish(*current_, false);
  }
  // Every nested delay is marked, so each DelayTicks up the chain returns false.
  for (TDelay* delay = delay_; delay; delay = delay->outer) delay->aborted = true;
}
