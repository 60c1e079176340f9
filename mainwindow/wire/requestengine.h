#pragma once
// Request and wait: send one command, keep the window responsive by pumping
// events, and return once a handler accepted a reply, rejected it, or the reply
// time-out counted down in ticks of the window's 10 ms timer. One Request waits
// at a time; losing the link, swapping it or closing the window ends the wait as
// a failure. A Request sends only once no earlier reply is owed (the link's
// account of replies), and takes only the reply owed to its own command. When the
// account is out of step (a reply waited out may still come), a query whose
// answer nothing else can give goes first, and every reply before its answer is
// dropped: no value is loaded from a reply that answered an earlier command. A failed
// Request shows its message before it returns, while it still holds the link, so
// nothing more is sent while the box is open.
// GUI thread only; the pump, the link and the clock are the owner's.
#include <cstdint>
#include <functional>
#include <string>

#include "link/replyledger.h"
#include "mainwindow/wire/replyhandlers.h"

// How a Request ended, so that a step can tell the technician what the indicator
// may now hold: a refusal is an answer, silence may hide an action carried out,
// and a lost link is said once by the window, not by each step.
enum class TRequestOutcome {
  kAccepted,
  kRefused,     // a handler failed the reply (the indicator answered "?")
  kUnanswered,  // the time-out ran out, or a "?" where only numbers answer
  kLinkLost,    // the link went, was swapped or the window closed while waiting
  kNotSent,     // no link, another Request waiting, or the action already silenced
};

class TRequestEngine {
 public:
  TRequestEngine();

  std::function<bool()> LinkActive;
  // Sends the command and enters it in the link's account with this time-out and
  // the shape of the replies that can answer it; returns its entry (0 when
  // nothing was sent).
  std::function<std::uint64_t(const std::string& command, bool stxEtx, int timeoutTicks, TReplyShape fits)> Send;
  // No earlier reply is owed.
  std::function<bool()> LinkClear;
  // No reply waited out can still come (the link's account is in step), and the
  // account's word that a query brought it back in step.
  std::function<bool()> InStep;
  std::function<void()> StepRegained;
  // How long the query that brings the link back in step waits for its answer.
  int stepTimeoutTicks = 70;
  // That query: the indicator's identification, whose quoted texts no other
  // command of ours gets back.
  static constexpr const char* kStepQuery = "IDN?;";
  // The Request stopped waiting for this entry's reply.
  std::function<void(std::uint64_t entry)> GiveUp;
  // Handles pending events, waiting for one when there are none.
  std::function<void()> PumpOnce;
  // Busy() changed: polls pause while a Request is under way.
  std::function<void()> BusyChanged;
  // An error box a handler asked for ("Invalid Setting").
  std::function<void(const std::string& message)> ShowFailure;
  // The box of a Request that got no answer.
  std::function<void()> ShowNotResponding;

  // False at once when the link is not active, another Request waits or this
  // action already went unanswered. A
  // time-out of 0 ticks never expires: only a handler ends such a wait, and the
  // Request then reports failure.
  bool Request(const std::string& command, bool stxEtx, int timeoutTicks, const TReplyHandler& handler,
               const std::string& prefix);
  // A command whose answer nobody looks at (a transfer's closing lock and save, the
  // stop of a stream): it goes out even when this action already went unanswered,
  // once the replies owed before it are in or waited out, and whatever comes back,
  // or nothing, shows no box and silences nothing, nor does it wait for the link
  // to be brought back in step. LastOutcome tells how it ended.
  void RequestUnheeded(const std::string& command, bool stxEtx, int timeoutTicks, const TReplyHandler& handler);
  // A Request whose caller says the indicator's refusal in its own box, so that a
  // refused step shows one box: the engine shows no "Invalid Setting" for it, and
  // is otherwise a Request.
  bool RequestTellingRefusalItself(const std::string& command, bool stxEtx, int timeoutTicks,
                                   const TReplyHandler& handler, const std::string& prefix);
  // The same, where the caller also says what a time-out means (the indicator may
  // have acted): the engine shows no "Instrument Not Responding" either.
  bool RequestTellingFailureItself(const std::string& command, bool stxEtx, int timeoutTicks,
                                   const TReplyHandler& handler, const std::string& prefix);
  // Brings the link's account back in step, when it is not, for commands that
  // load a value without a Request (a settings transfer): false when the step
  // query went unanswered, the link went or a Request waits.
  bool RegainStep();
  // Waits n ticks while pumping; false when the wait was cut short by Abort.
  bool DelayTicks(int n);

  // A reply owed to this entry; false when it is no answer to the waiting
  // command (it is then no one's).
  bool Dispatch(std::uint64_t entry, const std::string& reply);
  // One tick of the 10 ms timer; true when a Request timed out with this tick.
  bool Tick();
  // Ends a wait and any delay as failures (link lost or swapped, window closing).
  void Abort();
  // The indicator did not answer and the technician was told: the rest of this
  // action sends nothing more and shows no second box, until NewAction.
  void MarkUnanswered() { quiet_ = true; }
  // The technician acts again (a click, a key).
  void NewAction() { quiet_ = false; }
  // The last Request failed for want of an answer (not a refusal).
  bool Unanswered() const { return quiet_; }
  TRequestOutcome LastOutcome() const { return outcome_; }

  // A Request is under way, waiting for the link, a reply or its box: polls stay paused.
  bool Busy() const { return current_ != nullptr; }
  // A Request or a delay counts ticks down.
  bool Ticking() const { return current_ != nullptr || delay_ != nullptr; }
  TReplyContext& Context() { return context_; }

 private:
  struct TWait {
    TReplyHandler handler;
    std::uint64_t entry = 0;
    int countdown = 0;
    bool done = false;
    bool accepted = false;
    bool unanswered = false;
    bool aborted = false;
    bool stepQuery = false;  // waits for the step query's answer, dropping what comes before
  };
  struct TDelay {
    int ticks = 0;
    bool aborted = false;
    TDelay* outer = nullptr;  // a delay whose pump runs this one
  };
  // What a Request heeds and tells: the quiet rule and every box, all but the
  // refusal's box, no box, or neither the rule nor a box.
  enum class TMode { kHeeded, kCallerTellsRefusal, kCallerTellsFailure, kUnheeded };
  bool Run(const std::string& command, bool stxEtx, int timeoutTicks, const TReplyHandler& handler,
           const std::string& prefix, TMode mode);
  // Sends the step query and waits for its answer; the wait is over (a failure)
  // when none came.
  void BringInStep(TWait& wait, int timeoutTicks);
  void Finish(TWait& wait, bool accepted);
  static TRequestOutcome OutcomeOf(const TWait& wait);
  void NotifyBusy();

  TReplyContext context_;
  TWait* current_ = nullptr;
  TDelay* delay_ = nullptr;
  bool quiet_ = false;
  TRequestOutcome outcome_ = TRequestOutcome::kNotSent;
};
