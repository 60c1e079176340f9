// The main window's Calibration page: the page's controls, the linearisation list,
// and the form's side of TCalibrationSteps, which decides what each step sends.
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <utility>
#include <QScrollArea>
#include <utility>

#include "link/dmViewer.h"
#include "mainwindow/calibration/AbsCal.h"
#include "mainwindow/calibration/calibrationpage.h"
#include "mainwindow/fields/fieldtext.h"
#include "mainwindow/logging/logsession.h"
#include "mainwindow/settings/settingspagescore.h"
#include "mainwindow/window/main.h"
#include "mimic/voxMimicDisp.h"
#include "platform/guard.h"
#include "platform/prompter.h"
#include "protocol/tools.h"
#include "ui_main.h"

namespace {
using TField = TCalibrationSteps::TField;

}  // namespace

// The main window's side of a calibration step: its link and engine, the lock of
// the window, the Calibration page's fields and the working model.
class TFrmMain::TCalibrationHost final : public TCalibrationSteps::THost {
 public:
  explicit TCalibrationHost(TFrmMain& window) : w_(window) {}

  bool LinkActive() const override;
  bool Closing() const override;
  bool Unanswered() const override;
  bool Request(const std::string& command, int timeoutTicks, const TReplyHandler& handler,
               const std::string& prefix, bool stepTellsSilence) override;
  TRequestOutcome LastOutcome() const override;
  QString TakeLinkLoss() override;
  bool ReRead(const std::string& command, const TReplyHandler& handler, const std::string& prefix) override;
  TReplyContext& ReplyContext() override;
  int ReplyTimeout() const override;
  bool DelayTicks(int ticks) override;
  void StopStreamedLog() override;
  void SetCalibrating(bool on) override;
  void ShowCalSegments(const std::string& segments) override;
  void UpdateStatusLine() override;
  void SetInSync(bool inSync) override;
  void ReadSettings() override;
  std::string FieldText(TCalibrationSteps::TField field) const override;
  bool FieldRefusedAsLeft(TCalibrationSteps::TField field) const override;
  void SetFieldText(TCalibrationSteps::TField field, const std::string& text) override;
  int Decimals() const override;
  char DecimalChar() const override;
  int SelectedLinPoint() const override;
  void StoreDirectValue(TCalibrationSteps::TField field, int32_t value) override;
  void ShowDirectValue(TCalibrationSteps::TField field, int32_t value) override;
  TCalIdentity IndicatorIdentity() const override;
  int32_t WeighMode() const override;
  std::optional<int32_t> AskAbsoluteValue(const QString& prompt, int32_t value) override;
  QWidget* DialogParent() override;

 private:
  QLineEdit* Edit(TCalibrationSteps::TField field) const;

  // Held by reference only: the window makes this host in CreateCalibrationPage and keeps it in
  // calibrationHost_, so the host lives no longer than the window it reads and changes.
  TFrmMain& w_;
};

bool TFrmMain::TCalibrationHost::LinkActive() const { return w_.LinkActive(); }

bool TFrmMain::TCalibrationHost::Closing() const { return w_.FClosing; }

bool TFrmMain::TCalibrationHost::Unanswered() const { return w_.engine_.Unanswered(); }

bool TFrmMain::TCalibrationHost::Request(const std::string& command, int timeoutTicks, const TReplyHandler& handler,
                                         const std::string& prefix, bool stepTellsSilence) {
  // The flag only picks which of the two engine requests is made; both go out without STX/ETX
  // framing, with the step's own time-out, handler and prefix.
  if (!stepTellsSilence) return w_.engine_.RequestTellingRefusalItself(command, false, timeoutTicks, handler, prefix);
  return w_.engine_.RequestTellingFailureItself(command, false, timeoutTicks, handler, prefix);
}

TRequestOutcome TFrmMain::TCalibrationHost::LastOutcome() const { return w_.engine_.LastOutcome(); }

// std::exchange hands over the pending loss text and leaves it empty, so the window's posted loss
// box finds nothing to show and a second call returns an empty string.
QString TFrmMain::TCalibrationHost::TakeLinkLoss() { return std::exchange(w_.linkLossUntold_, QString()); }

bool TFrmMain::TCalibrationHost::ReRead(const std::string& command, const TReplyHandler& handler,
                                        const std::string& prefix) {
  // The indicator may have fallen silent earlier in this action: this query is
  // sent all the same, and the action stays one the indicator did not answer.
  const bool silenced = w_.engine_.Unanswered();
  // The silence is read before NewAction and put back after the request, so whatever NewAction
  // resets cannot hide an indicator that already went quiet.
  w_.engine_.NewAction();
  // A re-read always uses the window's reply time-out and asks the engine to tell failure itself.
  const bool accepted = Request(command, w_.FReplyTimeout, handler, prefix, true);
  if (silenced) w_.engine_.MarkUnanswered();
  return accepted;
}

TReplyContext& TFrmMain::TCalibrationHost::ReplyContext() { return w_.engine_.Context(); }

int TFrmMain::TCalibrationHost::ReplyTimeout() const { return w_.FReplyTimeout; }

bool TFrmMain::TCalibrationHost::DelayTicks(int ticks) { return w_.DelayTicks(ticks); }

void TFrmMain::TCalibrationHost::StopStreamedLog() {
  // Only a streamed log is stopped; any other log mode carries on through the step.
  if (w_.logSession_->LogMode() == lmStreamed) w_.StopLogging();
}

void TFrmMain::TCalibrationHost::SetCalibrating(bool on) {
  // Qt keeps override cursors as a stack, so every call with on true needs a later call with
  // false, or the wait cursor stays.
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
  Ui::TFrmMain& ui = *w_.ui_;
  // Disabling the page tabs, the toolbar and the three menus keeps the technician from changing
  // page or starting other traffic while a step runs.
  for (QWidget* control : {static_cast<QWidget*>(ui.PgCMain), static_cast<QWidget*>(ui.ToolBar1)})
    control->setEnabled(!on);
  for (QMenu* menu : {ui.File1, ui.Instrument1, ui.Help1}) menu->menuAction()->setEnabled(!on);
  // SetCalBusy pushes the new state to the poller, so polling learns of the step at once.
  w_.SetCalBusy(on);
}

void TFrmMain::TCalibrationHost::ShowCalSegments(const std::string& segments) {
  w_.calMimic_->LCD().SetSegmentsHex(segments);
  // Setting the segments does not redraw; the LCD shows them only after PaintLCD.
  w_.calMimic_->PaintLCD();
}

void TFrmMain::TCalibrationHost::UpdateStatusLine() { w_.UpdateStatusLine(); }

void TFrmMain::TCalibrationHost::SetInSync(bool inSync) { w_.SetInSync(inSync); }

void TFrmMain::TCalibrationHost::ReadSettings() { w_.ReadSettings1Click(); }

QLineEdit* TFrmMain::TCalibrationHost::Edit(TField field) const { return w_.calibrationPage_->Edit(field); }

std::string TFrmMain::TCalibrationHost::FieldText(TField field) const { return Latin1(Edit(field)->text()); }

bool TFrmMain::TCalibrationHost::FieldRefusedAsLeft(TField field) const {
  return w_.settingsPages_->RefusedAsLeft(Edit(field));
}

void TFrmMain::TCalibrationHost::SetFieldText(TField field, const std::string& text) {
  // The length is passed, so the text converts byte for byte as Latin-1 rather than stopping at a
  // zero byte.
  Edit(field)->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

int TFrmMain::TCalibrationHost::Decimals() const { return w_.CalDecimals(); }

char TFrmMain::TCalibrationHost::DecimalChar() const {
  // With no viewer the decimal point falls back to '.'.
  return datViewer ? datViewer->GetDecimalPointChar().toLatin1() : '.';
}

int TFrmMain::TCalibrationHost::SelectedLinPoint() const { return w_.calibrationPage_->SelectedLinPoint(); }

// Only kDirectZero writes DirectZero; every other field, kSpanWeight included, writes DirectSpan.
void TFrmMain::TCalibrationHost::StoreDirectValue(TField field, int32_t value) {
  (field == TField::kDirectZero ? w_.workingData_->DirectZero : w_.workingData_->DirectSpan) = value;
}

void TFrmMain::TCalibrationHost::ShowDirectValue(TField field, int32_t value) {
  StoreDirectValue(field, value);
  // Read from the indicator: it is what the indicator holds, not a change to send.
  (field == TField::kDirectZero ? w_.instrumentData_->DirectZero : w_.instrumentData_->DirectSpan) = value;
  // The edit shows the value through IntToFixedStr with the fixed count 4, not through Decimals().
  Edit(field)->setText(QString::fromLatin1(IntToFixedStr(value, 4, DecimalChar()).c_str()));
}

TCalIdentity TFrmMain::TCalibrationHost::IndicatorIdentity() const {
  // The identity comes from the working model, so its strings are whatever the last read stored
  // there and are empty before one.
  const TSettingsModel& m = *w_.workingData_;
  TCalIdentity identity;
  identity.indicatorModel = QString::fromLatin1(m.InstrumentID.c_str());
  identity.indicatorVersion = QString::fromLatin1(m.SoftwareVersion.c_str());
  identity.indicatorSerialNo = QString::fromLatin1(m.SerialNumber.c_str());
  return identity;
}

int32_t TFrmMain::TCalibrationHost::WeighMode() const { return w_.workingData_->WeighMode; }

std::optional<int32_t> TFrmMain::TCalibrationHost::AskAbsoluteValue(const QString& prompt, int32_t value) {
  // A missing dialog gives the same empty result as a cancelled one.
  if (!FrmAbsCal) return std::nullopt;
  // The decimal character is set before SetValue, so the dialog has it when it is given the value
  // to show.
  FrmAbsCal->DecimalChar = QLatin1Char(DecimalChar());
  FrmAbsCal->SetValue(prompt, value);
  // Any result other than mrOk counts as cancelled.
  if (Prompter().ExecDialog(*FrmAbsCal) != mrOk) return std::nullopt;
  return FrmAbsCal->Value();
}

QWidget* TFrmMain::TCalibrationHost::DialogParent() { return &w_; }

void TFrmMain::CreateCalibrationPage() {
  // The host is made first because the steps keep a reference to it; both exist before
  // ConnectSteps wires the page's buttons below.
  calibrationHost_ = std::make_unique<TCalibrationHost>(*this);
  calibrationSteps_ = std::make_unique<TCalibrationSteps>(*calibrationHost_, variant_.CalibrationDialect());
  // Scrolled, so that the page's controls never hold the window above its minimum size.
  auto* scroll = new QScrollArea(ui_->TSCal);
  scroll->setObjectName(QStringLiteral("CalibrationScroll"));
  // Resizable, so the page takes the viewport's full width and only scrolls once the window is
  // smaller than the page.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  calibrationPage_ = new TCalibrationPage(scroll);
  scroll->setWidget(calibrationPage_);
  ui_->TSCal->layout()->addWidget(scroll);
  // Enter shows the weight with the display's decimals; text that is no number stays
  // as typed, for the step to refuse.
  calibrationPage_->NormaliseWeight = [this](const QString& text) {
    const char c = calibrationHost_->DecimalChar();
    // The text is read as a count at the page's decimals and written back with the same decimals
    // and character, so both ends agree.
    const std::optional<int32_t> count = DecimalTextToCount(Latin1(text), CalDecimals(), c);
    return count ? QString::fromLatin1(IntToFixedStr(*count, CalDecimals(), c).c_str()) : text;
  };
  QLineEdit* directZero = calibrationPage_->Edit(TField::kDirectZero);
  QLineEdit* directSpan = calibrationPage_->Edit(TField::kDirectSpan);
  // The direct values show 0 until the indicator is read.
  directZero->setText(QStringLiteral("0"));
  directSpan->setText(QStringLiteral("0"));
  settingsPages_->SetCalibrationEdits(directZero, directSpan, calibrationPage_->Edit(TField::kSpanWeight));
  settingsPages_->OnUnitsChanged = [this](const QString& units) {
    calibrationPage_->SetUnits(units);
    // The list is rebuilt in the units the settings pages show, not in the stored
    // workingData_->Units.
    ShowLinearisation(settingsPages_->ShownUnits());
  };
  settingsPages_->OnShowLinearisation = [this](int units) { ShowLinearisation(units); };
  settingsPages_->OnModelSettled = [this] { ArrangeCalPage(); };
  // A point read back changes only the list: the page's typed values stay.
  engine_.Context().settingsChanged = [this] { ShowLinearisation(workingData_->Units); };
  ShowLinearisation(workingData_->Units);

  calibrationPage_->ConnectSteps(
      [this](void (TCalibrationSteps::*step)()) { Guarded([&] { (*calibrationSteps_.*step)(); }); });
}

int TFrmMain::CalDecimals() const { return settingsPages_->Decimals(); }

void TFrmMain::ArrangeCalPage() {
  const std::optional<int32_t> absolute = variant_.CalibrationDialect().absoluteWeighMode;
  // Dialects without an absolute weigh mode leave the page as it is; otherwise the page is
  // arranged for absolute calibration only when the model's WeighMode equals that mode.
  if (absolute) calibrationPage_->ArrangeForAbsoluteCalibration(workingData_->WeighMode == *absolute);
}

void TFrmMain::ShowLinearisation(int unitIndex) {
  const QString unit = settingsPages_->UnitsName(unitIndex);
  const char c = calibrationHost_->DecimalChar();
  QStringList rows;
  // Rows are numbered from 1, and row i takes LinPercent[i] and LinWeight[i], so LinWeight must be
  // at least as long as LinPercent; three points give rows 1, 2 and 3, and no points give an empty
  // list.
  for (std::size_t i = 0; i < workingData_->LinPercent.size(); ++i)
    rows << LinearisationRow(static_cast<int>(i) + 1, workingData_->LinPercent[i], workingData_->LinWeight[i],
                             CalDecimals(), c, unit);
  calibrationPage_->SetLinearisationRows(rows);
}
