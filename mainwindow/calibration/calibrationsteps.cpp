/*
 * Carries out the calibration steps over the host's request engine. RunStep wraps each step: it
 * locks the window, enters calibration mode and runs the body, swallowing TStepAborted and letting
 * any other exception pass to the caller after the lock is released. Plain reads go through
 * Request and Query, where a refusal returns false for FailRequest to report. Commands that may
 * make the indicator act go through Try and Act, which classify a miss as refused, unanswered or
 * link lost. A miss after the indicator may have acted goes to FailAfterAction, which reads back
 * what the step touched before its box.
 */
#include "mainwindow/calibration/calibrationsteps.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "platform/prompter.h"
#include "protocol/tools.h"

namespace {

// Ticks between two status polls in WaitCalDone.
constexpr int kStatusPollTicks = 5;
// Consecutive "done" answers that end a status wait.
constexpr int kDoneAnswers = 5;
// Direct mV/V limit in units of 1/10000 mV/V: 32000 is 3.2 mV/V.
constexpr int kDirectLimit = 32000;
// ReadBack reads linearisation points 1 to 10.
constexpr int kLinPoints = 10;

// What the indicator may hold after a step failed at a stage where it may have acted.
const char* const kMayHoldZero = "the indicator may hold a new zero.";
const char* const kMayHoldSpan = "the indicator may hold a new span.";
const char* const kMayHoldZeroAndSpan = "the indicator may hold the new zero and span.";
const char* const kRefusedSpanHoldsZero = "the indicator refused the span and holds the new zero.";
const char* const kMayHoldPoint = "the indicator may hold the new point.";
const char* const kMayHaveCleared = "the indicator may have cleared the point.";

// Locks the window for one step and unlocks it on every way out.
class TCalLock {
 public:
  // Locks on construction; the destructor unlocks and refreshes the status line, including when an
  // exception leaves the step.
  explicit TCalLock(TCalibrationSteps::THost& host) : host_(host) { host_.SetCalibrating(true); }
  ~TCalLock() {
    host_.SetCalibrating(false);
    host_.UpdateStatusLine();
  }
  TCalLock(const TCalLock&) = delete;
  TCalLock& operator=(const TCalLock&) = delete;

 private:
  TCalibrationSteps::THost& host_;
};

}  // namespace

void TCalibrationSteps::Fail(const char* message) { throw std::runtime_error(message); }
void TCalibrationSteps::Fail(const QString& message) { throw std::runtime_error(message.toLatin1().toStdString()); }

// Example: a refused "CWT…" gives "Setting calibration weight failed: the indicator refused it.";
// any other outcome gives the bare message.
void TCalibrationSteps::FailRequest(const char* message) const {
  if (host_.LastOutcome() == TRequestOutcome::kRefused)
    Fail(QString::fromLatin1(message) + QStringLiteral(": the indicator refused it."));
  Fail(message);
}

// The box is shown before the throw, while TCalLock still holds the window.
void TCalibrationSteps::Tell(const QString& message) {
  Prompter().MessageDlg(message, TMsgDlgType::mtError, mbOK);
  throw TStepAborted{};
}

void TCalibrationSteps::RunStep(const std::function<bool()>& body) {
  // A second click while a step runs does nothing.
  if (running_) return;
  running_ = true;
  bool readSettings = false;
  try {
    // The lock is destroyed before either catch runs, so the window is already unlocked when a
    // failure's box appears.
    const TCalLock lock(host_);
    linkAtStart_ = host_.LinkActive();
    EnterCalMode();
    // EnterCalMode runs under the lock, so no poll can go out while the streamed log stops and the
    // busy segments show.
    readSettings = body();
  } catch (const TStepAborted&) {
    running_ = false;
    return;
  } catch (...) {
    running_ = false;
    throw;
  }
  running_ = false;
  // An indicator that has just not answered is not read again in the same action.
  if (readSettings && !host_.Unanswered()) host_.ReadSettings();
}

void TCalibrationSteps::EnterCalMode() {
  // Stopped first, so that no streamed weight line is taken for a reply to the step's requests.
  host_.StopStreamedLog();
  // A display poll already on the wire is answered before the first request; a
  // link that goes meanwhile is the window's to tell.
  Delay(host_.ReplyTimeout());
  host_.ShowCalSegments(dialect_.busySegments);
}

void TCalibrationSteps::RequireLink() {
  if (!host_.LinkActive()) Fail("No instrument connected");
}

// A link that was already down when the step began is not counted as lost.
bool TCalibrationSteps::LinkLost() const {
  if (host_.LastOutcome() == TRequestOutcome::kLinkLost) return true;
  return linkAtStart_ && !host_.LinkActive();
}

bool TCalibrationSteps::Request(const std::string& command, int timeoutTicks, const TReplyHandler& handler,
                                const std::string& prefix) {
  // stepTellsSilence is false, so the engine itself reports a time-out.
  const bool accepted = host_.Request(command, timeoutTicks, handler, prefix, false);
  if (accepted) return true;
  // Closing, a lost link or an answer that never came end the step without a word; only a refusal
  // returns false, for FailRequest to report.
  if (host_.Closing() || LinkLost() || host_.Unanswered()) throw TStepAborted{};
  return false;
}

bool TCalibrationSteps::Query(const std::string& command, const TReplyHandler& handler, const std::string& prefix) {
  return Request(command, host_.ReplyTimeout(), handler, prefix);
}

std::optional<TCalibrationSteps::TMiss> TCalibrationSteps::Act(const std::string& command, int timeoutTicks,
                                                              const TReplyHandler& handler,
                                                              const std::string& prefix) {
  const std::optional<TMiss> miss = Try(command, timeoutTicks, handler, prefix);
  // Act differs from Try only here: a lost link ends the step silently instead of being returned.
  if (miss == TMiss::kLinkLost) throw TStepAborted{};
  return miss;
}

std::optional<TCalibrationSteps::TMiss> TCalibrationSteps::Try(const std::string& command, int timeoutTicks,
                                                              const TReplyHandler& handler,
                                                              const std::string& prefix) {
  // stepTellsSilence is true: the engine shows no box for a time-out, and the caller reports it
  // through FailAfterAction.
  if (host_.Request(command, timeoutTicks, handler, prefix, true)) return std::nullopt;
  if (host_.Closing()) throw TStepAborted{};
  if (LinkLost()) return TMiss::kLinkLost;
  switch (host_.LastOutcome()) {
    case TRequestOutcome::kRefused: return TMiss::kRefused;
    case TRequestOutcome::kNotSent:
      // Sent to no link: a step that did not check the link first fails with its own message.
      if (!host_.LinkActive()) return TMiss::kRefused;
      if (host_.Unanswered()) throw TStepAborted{};
      return TMiss::kUnanswered;
    // Any other outcome, including a time-out, counts as unanswered.
    default: return TMiss::kUnanswered;
  }
}

bool TCalibrationSteps::ReadBackPoint(int point) {
  const std::string n = std::to_string(point);
  return host_.ReRead("LIC?" + n, LinPointReply, "LIC" + n + ",");
}

// kPoint reads only that point; the other two modes read zero and span, and kCalibration goes on
// to every point.
void TCalibrationSteps::ReadBack(TReRead reRead, int point) {
  if (reRead == TReRead::kPoint) {
    ReadBackPoint(point);
    return;
  }
  TReplyContext& context = host_.ReplyContext();
  const std::pair<const std::string&, TField> values[] = {{dialect_.zeroReadBack, TField::kDirectZero},
                                                          {dialect_.spanReadBack, TField::kDirectSpan}};
  for (const auto& [query, field] : values) {
    // The first read-back that gets no answer ends the rest.
    if (!host_.ReRead(query, IntegerReply, query.substr(0, 3))) return;
    host_.ShowDirectValue(field, context.replyValue);
  }
  if (reRead == TReRead::kCalibration)
    for (int p = 1; p <= kLinPoints; ++p)
      if (!ReadBackPoint(p)) return;
}

void TCalibrationSteps::FailAfterAction(const QString& stage, const char* consequence, TReRead reRead, int point) {
  FailAfterAction(stage + QStringLiteral(": ") + QString::fromLatin1(consequence), reRead, point);
}

void TCalibrationSteps::FailAfterAction(const QString& message, TReRead reRead, int point) {
  // The read-back is skipped without a link, and its own failures show no box.
  if (host_.LinkActive()) ReadBack(reRead, point);
  // A link lost meanwhile is the window's to tell.
  if (host_.Closing() || !host_.LinkActive()) throw TStepAborted{};
  Tell(message);
}

void TCalibrationSteps::Delay(int ticks) {
  if (!host_.DelayTicks(ticks)) throw TStepAborted{};
}

void TCalibrationSteps::WaitCalDone(const std::string& name, const char* stage, const char* consequence) {
  // Done after five "done" answers in a row; each "busy" starts the count again.
  int count = kDoneAnswers;
  // Example: answers 0, 0, 1 and then five more 0s take eight polls, because the 1 resets the
  // count to five.
  while (count > 0) {
    Delay(kStatusPollTicks);
    // A status that does not come leaves the indicator's state unknown.
    if (Act(name + "?", host_.ReplyTimeout(), dialect_.statusReply, name))
      FailAfterAction(QString::fromLatin1(stage), consequence, TReRead::kZeroAndSpan);
    const int32_t status = host_.ReplyContext().calStatus;
    if (status == 1) {
      count = kDoneAnswers;
    } else if (status == 0) {
      --count;
    } else if (status > 100) {
      // An error code ends the wait without failing the step, so the step goes on to ask about
      // saving.
      dialect_.showCalError(status);
      break;
    }
  }
}

bool TCalibrationSteps::AbsolutePath() const {
  // False for a dialect with no absolute weigh mode, and whenever the working model's weigh mode
  // is another one.
  return dialect_.absoluteWeighMode && host_.WeighMode() == *dialect_.absoluteWeighMode;
}

struct TCalibrationSteps::TAbsoluteTexts {
  const char* readFailed;
  const char* prompt;
  const char* cancelled;
  const char* writeFailed;
  const char* holding;
};

void TCalibrationSteps::CalibrateAbsolute(const std::string& query, const std::string& mnemonic,
                                          const TAbsoluteTexts& texts) {
  // The indicator's present value is read first, so that the dialog can offer it.
  if (!Query(query, IntegerReply, query.substr(0, 3))) FailRequest(texts.readFailed);
  const std::optional<int32_t> value =
      host_.AskAbsoluteValue(QString::fromLatin1(texts.prompt), host_.ReplyContext().replyValue);
  // Checked after the modal dialog, since the window may have begun closing while it was open.
  if (host_.Closing()) throw TStepAborted{};
  // Cancelling fails the step with the cancel message; nothing is written.
  if (!value) Fail(texts.cancelled);
  WriteMv(mnemonic, *value, texts.writeFailed, texts.holding);
}

void TCalibrationSteps::WriteMv(const std::string& mnemonic, int32_t value, const char* failure,
                                const char* holding, const char* refusedHolding) {
  // A dialect with mvWriteTicks of 0 or less uses the reply time-out.
  const int ticks = dialect_.mvWriteTicks > 0 ? dialect_.mvWriteTicks : host_.ReplyTimeout();
  if (const auto miss = Act(mnemonic + std::to_string(value), ticks, SetReply)) {
    // A refusal with nothing held from earlier is a plain refused request.
    if (*miss == TMiss::kRefused && !refusedHolding) FailRequest(failure);
    // A refusal after an earlier write still leaves that write in place, so the page is read back
    // and the box names what the indicator holds.
    if (*miss == TMiss::kRefused) FailAfterAction(QString::fromLatin1(failure), refusedHolding, TReRead::kZeroAndSpan);
    FailAfterAction(QString::fromLatin1(failure), holding, TReRead::kZeroAndSpan);
  }
  if (dialect_.statusWaitAfterMvWrite)
    WaitCalDone(mnemonic, "Waiting for the calibration to finish failed", holding);
}

void TCalibrationSteps::CalibrateLive(const std::string& mnemonic, const char* failure, const char* waiting,
                                      const char* holding) {
  // The mnemonic followed by ";" starts the live action; its end comes from WaitCalDone.
  if (const auto miss = Act(mnemonic + ";", host_.ReplyTimeout(), SetReply)) {
    if (*miss == TMiss::kRefused) FailRequest(failure);
    FailAfterAction(QString::fromLatin1(failure), holding, TReRead::kZeroAndSpan);
  }
  WaitCalDone(mnemonic, waiting, holding);
}

void TCalibrationSteps::AskSaveCalibration() {
  const QString question = QStringLiteral(
      "Save calibration in indicator? If you select 'No' here, 'Write Settings' can be used later to save the "
      "calibration.");
  // Any answer but Yes leaves the calibration unsaved and the step still succeeds.
  if (Prompter().MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes) return;
  // "TDD1;" asks the indicator to save; once it is accepted, the window is marked not in sync.
  if (!Query("TDD1;", SetReply)) FailRequest("Save settings to indicator failed");
  host_.SetInSync(false);
}

int32_t TCalibrationSteps::WeightCount(TField field, const char* invalidMessage) {
  // "12.5" at two decimals is 1250 counts, whether or not the field was left first.
  const std::optional<int32_t> count =
      DecimalTextToCount(host_.FieldText(field), host_.Decimals(), host_.DecimalChar());
  if (!count) Fail(invalidMessage);
  // The field is rewritten in its normalised form: 1250 counts at two decimals shows as 12.50.
  host_.SetFieldText(field, IntToFixedStr(*count, host_.Decimals(), host_.DecimalChar()));
  return *count;
}

int32_t TCalibrationSteps::DirectValue(TField field, const char* invalidMessage) {
  const std::string text = host_.FieldText(field);
  // Four decimals give the x 10000 units: "1.5" becomes 15000.
  std::optional<int32_t> value = DecimalTextToCount(text, 4, host_.DecimalChar());
  // A number past any count is out of range, not no number.
  if (!value && IsPlainDecimal(text, host_.DecimalChar()))
    value = text.front() == '-' ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  if (!value) Fail(invalidMessage);
  // Stored in the working model before btnCalDirectClick checks the range.
  host_.StoreDirectValue(field, *value);
  return *value;
}

int TCalibrationSteps::SelectedPoint() {
  const int row = host_.SelectedLinPoint();
  if (row < 0) Fail("No linearisation point selected");
  // List row 0 is linearisation point 1.
  return row + 1;
}

void TCalibrationSteps::BtnZeroClick() {
  RunStep([this] {
    RequireLink();
    const std::string& zero = dialect_.zeroMnemonic;
    if (AbsolutePath()) {
      // The indicator's present signal is the zero offered.
      CalibrateAbsolute("VAL?", zero,
                        {"Reading mV/V value failed", "Enter Zero Signal", "mV/V zero calibration cancelled",
                         "Writing mV/V zero calibration value failed", kMayHoldZero});
    } else {
      CalibrateLive(zero, "Initiating zero calibration failed", "Waiting for the zero calibration to finish failed",
                    kMayHoldZero);
    }
    AskSaveCalibration();
    return true;
  });
}

void TCalibrationSteps::BTnSpanClick() {
  // A span weight refused as this click left its field was told of there: one box
  // for the click, and no step.
  if (!AbsolutePath() && host_.FieldRefusedAsLeft(TField::kSpanWeight)) return;
  RunStep([this] {
    // When the dialect turns this check off, a span sent with no link gets its own failure message
    // through Try's kNotSent case.
    if (dialect_.spanChecksLink) RequireLink();
    const std::string& span = dialect_.spanMnemonic;
    if (AbsolutePath()) {
      CalibrateAbsolute(span + "?", span,
                        {"Reading mV/V span calibration value failed", "Enter Fullscale Span Signal",
                         "mV/V span calibration cancelled", "Writing mV/V span calibration value failed",
                         kMayHoldSpan});
    } else {
      const int32_t weight = WeightCount(TField::kSpanWeight, "Invalid span weight value. Calibration failed.");
      // The weight goes to the indicator before the live span starts.
      if (!Query("CWT" + std::to_string(weight), SetReply)) FailRequest("Setting calibration weight failed");
      CalibrateLive(span, "Initiating span calibration failed", "Waiting for the span calibration to finish failed",
                    kMayHoldSpan);
    }
    AskSaveCalibration();
    return true;
  });
}

void TCalibrationSteps::btnCalDirectClick() {
  RunStep([this] {
    RequireLink();
    const int32_t zero = DirectValue(TField::kDirectZero, "Invalid mV/V zero value. Calibration failed.");
    const int32_t span = DirectValue(TField::kDirectSpan, "Invalid mV/V span value. Calibration failed.");
    // Each bound is checked separately so that the box names the value at fault and its limit.
    if (zero > kDirectLimit)
      Fail("Zero mV/V value error. Calibration failed because direct zero value too big. Must be <= 3.2mV/V");
    if (zero < -kDirectLimit)
      Fail("Zero mV/V value error. Calibration failed because direct zero value too small. Must be >= -3.2mV/V");
    if (span > kDirectLimit)
      Fail("Span mV/V value error. Calibration failed because direct span value too big. Must be <= 3.2mV/V");
    if (span < -kDirectLimit)
      Fail("Span mV/V value error. Calibration failed because direct span value too small. Must be >= -3.2mV/V");
    // Equal zero and span are refused before either is written.
    if (zero == span) Fail("Calibration failed because span and zero mV/V values cannot be equal.");
    // The zero's own failure texts apply here, because no span has been written yet.
    WriteMv(dialect_.zeroMnemonic, zero, "Writing mV/V zero calibration value failed", kMayHoldZero);
    // The zero is the indicator's now, whatever happens to the span.
    WriteMv(dialect_.spanMnemonic, span, "Writing mV/V span calibration value failed", kMayHoldZeroAndSpan,
            kRefusedSpanHoldsZero);
    AskSaveCalibration();
    return true;
  });
}

void TCalibrationSteps::BtnLSetClick() {
  RunStep([this] {
    RequireLink();
    const int point = SelectedPoint();
    const std::string n = std::to_string(point);
    const int32_t weight =
        WeightCount(TField::kLinWeight, "Invalid linearisation weight value. Setting linearisation point failed.");
    // Setting a point waits ten reply time-outs for its answer.
    if (const auto miss = Act("LIC" + n + "," + std::to_string(weight), host_.ReplyTimeout() * 10, SetReply)) {
      if (*miss == TMiss::kRefused) FailRequest("Setting linearisation point failed");
      FailAfterAction(QStringLiteral("Setting linearisation point %1 failed").arg(point), kMayHoldPoint,
                      TReRead::kPoint, point);
    }
    // The point is read back so that its row shows what the indicator now holds.
    if (Act("LIC?" + n, host_.ReplyTimeout(), LinPointReply, "LIC" + n + ","))
      FailAfterAction(QStringLiteral("Reading back linearisation point %1 failed").arg(point), kMayHoldPoint,
                      TReRead::kPoint, point);
    AskSaveCalibration();
    // false: a linearisation step does not read the settings again.
    return false;
  });
}

void TCalibrationSteps::BtnLClearClick() {
  RunStep([this] {
    RequireLink();
    const int point = SelectedPoint();
    const std::string n = std::to_string(point);
    if (const auto miss = Act("LIC" + n + ";", host_.ReplyTimeout(), SetReply)) {
      if (*miss == TMiss::kRefused) FailRequest("Clearing linearisation point failed");
      FailAfterAction(QStringLiteral("Clearing linearisation point %1 failed").arg(point), kMayHaveCleared,
                      TReRead::kPoint, point);
    }
    if (Act("LIC?" + n + ";", host_.ReplyTimeout(), LinPointReply, "LIC" + n + ","))
      FailAfterAction(QStringLiteral("Reading back linearisation point %1 failed").arg(point), kMayHaveCleared,
                      TReRead::kPoint, point);
    AskSaveCalibration();
    // false: as with setting a point, the settings are not read again.
    return false;
  });
}
