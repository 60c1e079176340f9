/*
 * Implements the calibration host over a real request engine and the simulated indicator, and
 * gives fixtures that drive the steps. Send frames each command, feeds it to the simulator at
 * once, and queues every CRLF-ended reply line; each pump then dispatches one queued reply or,
 * with none queued, ticks the engine's clock once. The host keeps what a test sets or checks in
 * public fields: commands sent, timeouts, field texts, lock changes, settings reads and dialog
 * answers. The fixture declares indicator, host and steps in that order, so each exists before the
 * one that refers to it. TearDown requires every scripted answer used, the window unlocked and no
 * step running.
 */
#pragma once
// The calibration steps against the simulated indicator, without the form: a host
// with the real request engine, its clock ticked by the pump, and the indicator
// fed at once; and a fixture that runs a step as the form does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <utility>

#include "mainwindow/calibration/calibrationsteps.h"
#include "mainwindow/wire/commandframe.h"
#include "mainwindow/wire/requestengine.h"
#include "platform/inifile.h"
#include "protocol/database.h"
#include "protocol/database840.h"
#include "protocol/tools.h"
#include "tests/support/scripted_prompter.h"
#include "tools/sim/sim_indicator.h"


using TField = TCalibrationSteps::TField;

// The text tests expect from the save question when comparing the prompter's messages.
inline const QString kSaveQuestion = QStringLiteral(
    "Save calibration in indicator? If you select 'No' here, 'Write Settings' can be used later to save the "
    "calibration.");

class TFakeCalHost : public TCalibrationSteps::THost {
 public:
  explicit TFakeCalHost(sim::TSimIndicator& indicator) : sim_(indicator) {
    engine.LinkActive = [this] { return LinkActive(); };
    // The engine's flag, tick count and reply shape are ignored; each send gets the next entry
    // number, and replies are dispatched under the latest one, so a reply always answers the last
    // command sent.
    engine.Send = [this](const std::string& command, bool, int, const TReplyShape&) {
      Send(command);
      return ++entry;
    };
    engine.ShowNotResponding = [] { Prompter().ShowMessage(QStringLiteral("Instrument Not Responding")); };
    engine.ShowFailure = [](const std::string& message) {
      Prompter().MessageDlg(QString::fromLatin1(message.c_str()), TMsgDlgType::mtError, mbOK);
    };
    engine.PumpOnce = [this] {
      // The hook runs before anything else in a pump, so a test can change faults or drop the link
      // before the next reply or tick is handled.
      if (duringPump) duringPump();
      // At most one reply per pump, and the clock advances only when none is queued, so a queued
      // reply is never timed out.
      if (!replies.empty()) {
        const std::string reply = replies.front();
        replies.pop_front();
        engine.Dispatch(entry, reply);
        return;
      }
      ++ticks;
      engine.Tick();
      // Stops a test whose step keeps waiting for ever instead of hanging it.
      ASSERT_LT(ticks, 1000000) << "the step never ended";
    };
    engine.Context().model = &model;
    engine.Context().settingsChanged = [this] { ++pagesRefreshed; };
  }

  // While closing, the link counts as down even if still connected.
  bool LinkActive() const override { return linkActive && !closing; }
  bool Closing() const override { return closing; }
  bool Unanswered() const override { return engine.Unanswered(); }
  void Send(const std::string& command) {
    sent.push_back(command);
    std::string out = sim_.Feed(FrameCommand(command, false).wire);
    // Splits the simulator's output at each CRLF, e.g. "0\r\n12\r\n" queues "0" then "12"; text
    // after the last CRLF is not queued.
    for (std::size_t end; (end = out.find("\r\n")) != std::string::npos; out.erase(0, end + 2))
      replies.push_back(out.substr(0, end));
  }
  bool Request(const std::string& command, int timeoutTicks, const TReplyHandler& handler,
               const std::string& prefix, bool stepTellsSilence) override {
    // A command sent again overwrites the timeout recorded for it.
    timeoutOf[command] = timeoutTicks;
    if (!stepTellsSilence) return engine.RequestTellingRefusalItself(command, false, timeoutTicks, handler, prefix);
    return engine.RequestTellingFailureItself(command, false, timeoutTicks, handler, prefix);
  }
  TRequestOutcome LastOutcome() const override { return engine.LastOutcome(); }
  QString TakeLinkLoss() override { return std::exchange(linkLoss, QString()); }
  bool ReRead(const std::string& command, const TReplyHandler& handler, const std::string& prefix) override {
    // The unanswered mark is read before NewAction and set again afterwards, so a silence seen
    // before the re-read is still reported after it.
    const bool silenced = engine.Unanswered();
    engine.NewAction();
    const bool accepted = Request(command, ReplyTimeout(), handler, prefix, true);
    if (silenced) engine.MarkUnanswered();
    return accepted;
  }
  TReplyContext& ReplyContext() override { return engine.Context(); }
  // Every re-read waits at most 70 ticks.
  int ReplyTimeout() const override { return 70; }
  bool DelayTicks(int n) override { return engine.DelayTicks(n); }
  void StopStreamedLog() override {
    // STP is sent only while a test has set streaming; either way streaming ends false.
    if (streaming) Send("STP;");
    streaming = false;
  }
  void SetCalibrating(bool on) override {
    calibrating = on;
    // Counts every call, including one that repeats the current value.
    ++lockChanges;
  }
  void ShowCalSegments(const std::string& segments) override { shownSegments = segments; }
  void UpdateStatusLine() override {}
  void SetInSync(bool value) override { inSync = value; }
  void ReadSettings() override {
    // Fails the test if settings are read while the calibration lock is still on.
    EXPECT_FALSE(calibrating) << "settings are read after the window is unlocked";
    ++settingsReads;
  }
  // at throws for a field missing from the map, so a test must give any field a step reads beyond
  // the four set here.
  std::string FieldText(TField field) const override { return fields.at(field); }
  bool FieldRefusedAsLeft(TField) const override { return false; }
  void SetFieldText(TField field, const std::string& text) override { fields[field] = text; }
  int Decimals() const override { return decimals; }
  char DecimalChar() const override { return decimalChar; }
  int SelectedLinPoint() const override { return selectedRow; }
  void StoreDirectValue(TField field, int32_t value) override {
    (field == TField::kDirectZero ? model.DirectZero : model.DirectSpan) = value;
  }
  void ShowDirectValue(TField field, int32_t value) override {
    StoreDirectValue(field, value);
    // The shown text uses four decimal places and the host's decimal character, like the field's
    // defaults.
    fields[field] = IntToFixedStr(value, 4, decimalChar);
  }
  TCalIdentity IndicatorIdentity() const override {
    // The first two identity members stay empty; only ID, version and serial come from the model.
    return {{}, {}, QString::fromLatin1(model.InstrumentID.c_str()), QString::fromLatin1(model.SoftwareVersion.c_str()),
            QString::fromLatin1(model.SerialNumber.c_str())};
  }
  int32_t WeighMode() const override { return model.WeighMode; }
  std::optional<int32_t> AskAbsoluteValue(const QString& prompt, int32_t value) override {
    // Every prompt is recorded; an empty absoluteAnswer acts as Cancel.
    asked.push_back({prompt, value});
    return absoluteAnswer;
  }
  QWidget* DialogParent() override { return nullptr; }

  TRequestEngine engine;
  std::uint64_t entry = 0;
  w830::Tdata7400 model;
  std::deque<std::string> replies;
  std::vector<std::string> sent;
  // Optional hook run at the start of each pump; the fixture's silence and link-loss helpers set
  // it.
  std::function<void()> duringPump;
  long ticks = 0;
  bool linkActive = true;
  QString linkLoss;  // the window's words for a link that went, until a step takes them
  bool closing = false;
  bool streaming = false;
  bool calibrating = false;
  int lockChanges = 0;
  std::string shownSegments;
  bool inSync = true;
  int settingsReads = 0;
  int pagesRefreshed = 0;
  std::map<TField, std::string> fields = {{TField::kSpanWeight, "30.00"},
                                          {TField::kLinWeight, ""},
                                          {TField::kDirectZero, "0.0000"},
                                          {TField::kDirectSpan, "2.0000"}};
  int decimals = 2;
  char decimalChar = '.';
  // The row SelectedLinPoint reports; -1 unless a test chooses one.
  int selectedRow = -1;
  std::map<std::string, int> timeoutOf;  // ticks each command waited at most
  std::vector<std::pair<QString, int32_t>> asked;  // absolute values: prompt and value offered
  std::optional<int32_t> absoluteAnswer;           // what the user confirms; nothing: Cancel

 private:
  // The indicator must outlive the host; the fixture declares it first.
  sim::TSimIndicator& sim_;
};

class CalibrationStepsTest : public ::testing::Test {
 protected:
  explicit CalibrationStepsTest(sim::Model model = sim::Model::W830,
                                const TCalibrationDialect& dialect = w830::CalibrationDialect())
      : indicator{model, 1}, steps{host, dialect} {
    // No busy polls by default; tests that want the step to poll a busy indicator set a count
    // themselves.
    indicator.SetCalibrationBusyPolls(0);
    host.model.InstrumentID = "SCALE1";
    host.model.SerialNumber = "SIM00001";
    host.model.SoftwareVersion = "2.10";
  }
  void TearDown() override {
    EXPECT_TRUE(prompter.AllAnswersUsed());
    EXPECT_FALSE(host.calibrating);
    EXPECT_FALSE(steps.Running());
  }
  // A step run as the form runs it: the click is a new action, and a failure is
  // the application's error box.
  template <class F>
  void Click(F step) {
    // Like a click on the form, each step starts a new engine action.
    host.engine.NewAction();
    try {
      (steps.*step)();
    } catch (const std::exception& error) {
      // An exception from a step becomes an error box, so its message must be among the scripted
      // answers.
      prompter.MessageDlg(QString::fromLatin1(error.what()), TMsgDlgType::mtError, mbOK);
    }
  }
  // n copies of the status query, e.g. Status("LDW", 2) gives {"LDW?", "LDW?"}.
  std::vector<std::string> Status(const std::string& name, int n) { return std::vector<std::string>(n, name + "?"); }
  // The n-th command sent from now on (1: the next) is carried out but goes
  // unanswered, as a reply that comes too late; the others are answered.
  void SilenceCommand(std::size_t n) {
    const std::size_t at = host.sent.size() + n;
    // The fault is recomputed every pump: with 3 sent and n = 1, at is 4, and the simulator is
    // silent only while 3 have been sent, so just command 4 goes unanswered.
    host.duringPump = [this, at] { indicator.SetFaults({.silent = host.sent.size() + 1 == at}); };
  }
  // The link goes while the n-th command sent from now on waits for its reply.
  void LoseLinkAtCommand(std::size_t n) {
    const std::size_t at = host.sent.size() + n;
    host.duringPump = [this, at] {
      // Acts once, when the n-th command has gone out; queued replies are dropped so its answer is
      // never dispatched, then the engine is aborted.
      if (host.sent.size() != at || !host.linkActive) return;
      host.linkActive = false;
      host.replies.clear();
      host.engine.Abort();
    };
  }
  static std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  TScriptedPrompter prompter;
  sim::TSimIndicator indicator;
  TFakeCalHost host{indicator};
  TCalibrationSteps steps;
};

// The same steps in the W840's words.
class W840CalibrationStepsTest : public CalibrationStepsTest {
 protected:
  W840CalibrationStepsTest() : CalibrationStepsTest(sim::Model::W840, w840::CalibrationDialect()) {}
  // Model and indicator in the weigh mode "Direct", whose zero and span are absolute mV/V values.
  void Direct() {
    host.model.WeighMode = w840::Tdata7400::kDirectWeighMode;
    // The simulated indicator acknowledges the weigh mode change with "0".
    ASSERT_EQ(indicator.Feed("WMD4,0;"), "0\r\n");
  }
};

// The backup and restore steps, with files in a temporary folder.
class CalibrationBackupTest : public CalibrationStepsTest {
 protected:
  QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  std::string Block(int n) {
    std::string block = indicator.Feed("BCA?" + std::to_string(n) + ";");
    // Drops the trailing CRLF from the block's reply.
    return block.substr(0, block.size() - 2);
  }
  // The file chosen, then the answers to the messages that follow.
  void Backup(const QString& file, const std::vector<int>& answers = {}) {
    // The file answer is queued before the message answers, in the order the step asks.
    prompter.AnswerFile(file);
    for (const int a : answers) prompter.AnswerMessage(a);
    Click(&TCalibrationSteps::btnBackupCalClick);
  }
  void Restore(const QString& file, const std::vector<int>& answers = {}) {
    prompter.AnswerFile(file);
    for (const int a : answers) prompter.AnswerMessage(a);
    Click(&TCalibrationSteps::btnRestoreCalClick);
  }
  std::vector<std::string> RestoreCommands() {
    std::vector<std::string> sent;
    for (const auto& c : host.sent)
      if (c.rfind("BCA", 0) == 0 && c.rfind("BCA?", 0) != 0) sent.push_back(c);
    return sent;
  }
  QByteArray Read(const QString& file) const {
    QFile f(file);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void Write(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  void Edit(const QString& file, const char* section, const char* key, const QString& value) {
    TMemIniFile ini(file);
    ini.WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    // Changes stay in memory until UpdateFile writes them.
    ASSERT_TRUE(ini.UpdateFile());
  }

  QTemporaryDir dir;
};
