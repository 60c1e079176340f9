#pragma once
// The steps of the Calibration page: zero, span, direct mV/V, setting and clearing
// a linearisation point, and backing up and restoring the calibration blocks. Each
// step locks the window and pauses the polls, sends its fixed sequence through the
// request engine, and unlocks whatever happened. A failed check or request throws
// its message for the application's error box; zero, span, direct mV/V and a
// restore that sent its blocks then read the settings again. A step that fails
// after the indicator may have acted names the stage and what the indicator may
// now hold, and reads back what the step touched; a lost link ends a step with no
// word of its own (the window tells of it), except that a restore says which
// blocks reached the indicator. The main window supplies the link, the page's
// fields and the model through THost; what differs between indicator models
// comes from the dialect.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/calibration/calbackupfile.h"
#include "mainwindow/calibration/calibrationdialect.h"
#include "mainwindow/wire/replyhandlers.h"
#include "mainwindow/wire/requestengine.h"

class QWidget;

class TCalibrationSteps {
 public:
  // The page's text fields that the steps read.
  enum class TField { kSpanWeight, kLinWeight, kDirectZero, kDirectSpan };

  class THost {
   public:
    virtual ~THost() = default;
    virtual bool LinkActive() const = 0;
    // The window is going: a step ends at once, asking and sending nothing more.
    virtual bool Closing() const = 0;
    // The indicator did not answer a request and the technician has been told:
    // the step ends without a box of its own.
    virtual bool Unanswered() const = 0;
    // A request through the engine; false when no reply was accepted in time. The
    // step says the indicator's refusal in its own box, so the engine shows no
    // "Invalid Setting"; stepTellsSilence: the step also says what a time-out
    // means, and the engine shows no "Instrument Not Responding" either.
    virtual bool Request(const std::string& command, int timeoutTicks, const TReplyHandler& handler,
                         const std::string& prefix, bool stepTellsSilence) = 0;
    // How the last request ended.
    virtual TRequestOutcome LastOutcome() const = 0;
    // The window's words for a link that went during this step, taken so that the
    // step says them in its own box and the window shows none; empty when the
    // window has none to show.
    virtual QString TakeLinkLoss() = 0;
    // A query of what the indicator holds after a step failed: sent even when the
    // indicator fell silent earlier in this action, and no box tells of its failure.
    virtual bool ReRead(const std::string& command, const TReplyHandler& handler, const std::string& prefix) = 0;
    virtual TReplyContext& ReplyContext() = 0;
    // Ticks of 10 ms.
    virtual int ReplyTimeout() const = 0;
    // False when the wait was cut short.
    virtual bool DelayTicks(int ticks) = 0;
    // Ends a running streamed log ("STP;"): its weight lines would pass for replies.
    virtual void StopStreamedLog() = 0;
    // Locks (or unlocks) the window, the busy cursor and the poll thread.
    virtual void SetCalibrating(bool on) = 0;
    virtual void ShowCalSegments(const std::string& segments) = 0;
    virtual void UpdateStatusLine() = 0;
    virtual void SetInSync(bool inSync) = 0;
    virtual void ReadSettings() = 0;

    virtual std::string FieldText(TField field) const = 0;
    // The field's own check has just refused its text as the click left it, and
    // said so.
    virtual bool FieldRefusedAsLeft(TField field) const = 0;
    virtual void SetFieldText(TField field, const std::string& text) = 0;
    // The decimal-point index the page shows (weights in display counts).
    virtual int Decimals() const = 0;
    virtual char DecimalChar() const = 0;
    // The selected row of the linearisation list, or -1.
    virtual int SelectedLinPoint() const = 0;
    // Writes a direct mV/V value (x 10000) into the working model.
    virtual void StoreDirectValue(TField field, int32_t value) = 0;
    // Writes a direct mV/V value read from the indicator into the working model and
    // the indicator's, and shows it in its field.
    virtual void ShowDirectValue(TField field, int32_t value) = 0;
    // The indicator's ID, software version and serial number from the working model.
    virtual TCalIdentity IndicatorIdentity() const = 0;
    // The working model's weigh mode.
    virtual int32_t WeighMode() const = 0;
    // Asks for an absolute mV/V value (x 10000) under prompt, offering value: the
    // value confirmed with OK, or nothing.
    virtual std::optional<int32_t> AskAbsoluteValue(const QString& prompt, int32_t value) = 0;
    virtual QWidget* DialogParent() = 0;
  };

  TCalibrationSteps(THost& host, const TCalibrationDialect& dialect) : host_(host), dialect_(dialect) {}

  void BtnZeroClick();
  void BTnSpanClick();
  void btnCalDirectClick();
  void BtnLSetClick();
  void BtnLClearClick();
  void btnBackupCalClick();
  void btnRestoreCalClick();

  // True while a step runs.
  bool Running() const { return running_; }

 private:
  // Ends a step quietly: the window is closing or the link is lost, which the
  // window tells of; or the indicator did not answer, which the technician has
  // just been told.
  struct TStepAborted {};
  // Ends a step with its message for the application's error box.
  [[noreturn]] static void Fail(const char* message);
  [[noreturn]] static void Fail(const QString& message);
  // Fails with message, adding that the indicator refused the step's request
  // when it did: one box says both.
  [[noreturn]] void FailRequest(const char* message) const;
  // Ends a step with its message, shown while the step still holds the window, so
  // that nothing goes to the indicator while it is open.
  [[noreturn]] static void Tell(const QString& message);
  // What a request that failed says about the indicator.
  enum class TMiss { kRefused, kUnanswered, kLinkLost };
  // What a step that failed after the indicator may have acted reads back, so that
  // the page shows what the indicator holds.
  // kCalibration: zero, span and every linearisation point, all that a restore's
  // blocks can change.
  enum class TReRead { kZeroAndSpan, kPoint, kCalibration };
  // Runs body as one step; body says whether the settings are read again after it.
  void RunStep(const std::function<bool()>& body);
  void EnterCalMode();
  void RequireLink();
  bool Query(const std::string& command, const TReplyHandler& handler, const std::string& prefix = {});
  bool Request(const std::string& command, int timeoutTicks, const TReplyHandler& handler,
               const std::string& prefix = {});
  // A request that may make the indicator act: nothing when accepted, else how it
  // failed. The step tells of a time-out itself.
  std::optional<TMiss> Try(const std::string& command, int timeoutTicks, const TReplyHandler& handler,
                           const std::string& prefix = {});
  // The same, where a lost link ends the step without a word.
  std::optional<TMiss> Act(const std::string& command, int timeoutTicks, const TReplyHandler& handler,
                           const std::string& prefix = {});
  // Ends the step after the indicator may have acted: reads back what the step
  // touched, then one box says stage + ": " + consequence.
  [[noreturn]] void FailAfterAction(const QString& stage, const char* consequence, TReRead reRead,
                                    int point = 0);
  // The same with the whole message.
  [[noreturn]] void FailAfterAction(const QString& message, TReRead reRead, int point = 0);
  void ReadBack(TReRead reRead, int point);
  // False when the indicator gave no answer to the read-back.
  bool ReadBackPoint(int point);
  bool LinkLost() const;
  void Delay(int ticks);
  // A status wait whose end is unknown ends the step with stage.
  void WaitCalDone(const std::string& name, const char* stage, const char* consequence);
  // Whether Zero and Span take absolute mV/V values rather than weigh.
  bool AbsolutePath() const;
  struct TAbsoluteTexts;
  // Reads the indicator's value with query, has the user confirm or change it, and
  // writes what was confirmed under mnemonic.
  void CalibrateAbsolute(const std::string& query, const std::string& mnemonic, const TAbsoluteTexts& texts);
  // Writes a mV/V value (x 10000), with the status wait the indicator wants after it;
  // holding names what the indicator may hold when the write goes unanswered.
  // refusedHolding names what the indicator holds from earlier in the step when the
  // write is refused (nullptr: nothing).
  void WriteMv(const std::string& mnemonic, int32_t value, const char* failure, const char* holding,
               const char* refusedHolding = nullptr);
  // Starts a live zero or span with mnemonic and waits for it.
  void CalibrateLive(const std::string& mnemonic, const char* failure, const char* waiting, const char* holding);
  void AskSaveCalibration();
  int32_t WeightCount(TField field, const char* invalidMessage);
  int32_t DirectValue(TField field, const char* invalidMessage);
  int SelectedPoint();
  TCalIdentity Identity() const;
  std::vector<TCalBlock> ReadCalData(const QString& fileName);
  void WriteCalData(const TCalBackup& backup);
  void SaveCalFile(const QString& fileName);
  bool LoadCalFile(const QString& fileName);
  // Refuses a backup that another model's viewer made, or none of ours.
  void RequireOwnModel(const TCalBackup& backup, const QString& fileName) const;

  THost& host_;
  const TCalibrationDialect& dialect_;
  bool running_ = false;
  // The link was up as the step began: a link found down later was lost.
  bool linkAtStart_ = false;
};
