// The main window's settings pages and its settings read and write: the form's side
// of TSettingsTransfer, which decides what is sent.
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QLayout>
#include <QLineEdit>

#include "mainwindow/fields/fieldcaption.h"
#include "mainwindow/logging/logsession.h"
#include "mainwindow/settings/settingspagescore.h"
#include "mainwindow/settings/settingstransfer.h"
#include "mainwindow/window/main.h"
#include "mainwindow/window/reusabledialogs.h"
#include "mainwindow/window/viewervariant.h"
#include "mimic/voxMimicDisp.h"
#include "platform/prompter.h"
#include "protocol/settingsmodel.h"
#include "ui_main.h"

// The main window's side of a settings transfer: its link, poll mode, dialogs and
// pages, as TSettingsTransfer asks for them.
class TFrmMain::TSettingsHost final : public TSettingsTransfer::THost {
 public:
  // Owned by the window through settingsHost_, so the reference stays valid for as long as the
  // transfer can call back.
  explicit TSettingsHost(TFrmMain& window) : w_(window) {}

  bool LinkActive() const override;
  void SetTransferBusy(bool busy) override;
  void WaitOneReplyTimeout() override;
  int PollMode() const override;
  void SetPollMode(int mode) override;
  void RestartPolling() override;
  TSettingsTransfer::TTrafficResult RunTraffic(const std::string& caption, const std::vector<std::string>& commands,
                                               const std::vector<std::string>& replySlots,
                                               std::vector<std::string>& replies) override;
  std::optional<int32_t> QueryInteger(const std::string& command, const std::string& prefix) override;
  bool QueryWfp() override;
  bool QuerySet(const std::string& command) override;
  void SendClosing(const std::string& command) override;
  std::optional<std::string> AskPasscode() override;
  bool ControlsToSettings() override;
  void SettingsToControls() override;
  bool SettingsPagesShown() const override;
  void SettingsLoaded() override;
  void SetInSync(bool inSync) override;
  void UpdateStatusLine() override;
  void ClearClockEdited() override;
  void SetBusyCursor(bool busy) override;

 private:
  TFrmMain& w_;
};

bool TFrmMain::TSettingsHost::LinkActive() const { return w_.LinkActive(); }

void TFrmMain::TSettingsHost::SetTransferBusy(bool busy) { w_.SetTransferBusy(busy); }

void TFrmMain::TSettingsHost::WaitOneReplyTimeout() { w_.WaitLinkClear(); }

int TFrmMain::TSettingsHost::PollMode() const { return w_.FPollMode; }

void TFrmMain::TSettingsHost::SetPollMode(int mode) { w_.SetPollMode(static_cast<TPollMode>(mode)); }

// Only the display and calibration poll modes are restarted; in any other mode, the Log page's
// included, polling stays as the transfer left it.
void TFrmMain::TSettingsHost::RestartPolling() {
  if (w_.FPollMode == pmDisplay || w_.FPollMode == pmCalibration) w_.StartPollThread();
}

// Runs the commands through the modal traffic dialog and turns the way it closed into a result:
// any close but Cancel is the default result, and replies are handed back in every case that gets
// as far as the dialog.
TSettingsTransfer::TTrafficResult TFrmMain::TSettingsHost::RunTraffic(const std::string& caption,
                                                                      const std::vector<std::string>& commands,
                                                                      const std::vector<std::string>& replySlots,
                                                                      std::vector<std::string>& replies) {
  if (!FrmTraffic) return {TRequestOutcome::kNotSent, {}};
  TFrmTraffic& dialog = *FrmTraffic;
  dialog.setWindowTitle(QString::fromLatin1(caption.c_str()));
  // The dialog keeps its own time for each reply; before a resend it gives up on
  // the last send's reply, which is then dropped should it still come. A reply
  // that echoes another index than the one asked is no answer to the query: it is
  // never loaded, and the query is asked again until the dialog gives up.
  std::uint64_t entry = 0;
  const TSettingsModel& model = *w_.workingData_;
  // Each send is booked in the ledger under the traffic owner, with a check that accepts a reply
  // only if the settings model finds it fits the query's body.
  dialog.SendCommand = [this, &entry, &model](const std::string& command) {
    const std::string query = TReplyLedger::CommandBody(command);
    entry = w_.SendCommand(command, false, TReplyOwner::kTraffic, 0,
                           [&model, query](const std::string& reply) { return model.ReplyFits(query, reply); });
  };
  dialog.GiveUpReply = [this, &entry] {
    if (entry != 0) w_.ledger_.GiveUp(entry);
  };
  dialog.LinkClear = [this] { return w_.ledger_.Clear(); };
  dialog.SetCommands(commands, replySlots);
  w_.BlankDisplay(false);
  w_.PaintDisplays();
  dialog.SetAnimateActive(true);
  // Replies reach the dialog only while it runs; a lost link ends it as Cancel.
  struct TRoute {
    TFrmMain& w;
    std::uint64_t& entry;
    ~TRoute() {
      w.FTraffic = nullptr;
      if (entry != 0) w.ledger_.GiveUp(entry);
    }
  } route{w_, entry};
  // Set only after the guard exists, so FTraffic can never be left pointing at the dialog.
  w_.FTraffic = &dialog;
  const int result = Prompter().ExecDialog(dialog);
  dialog.SetAnimateActive(false);
  replies = dialog.Replies();
  // Cancel is sorted in order. A lost link wins first. A Cancel the dialog did not give up on
  // counts as nothing sent. Otherwise the result is a refusal, and failing that no answer. For
  // example, with the link up, GaveUp true and Refused false, the result is kUnanswered with the
  // failed command.
  if (result != mrCancel) return {};
  if (!w_.LinkActive()) return {TRequestOutcome::kLinkLost, {}};
  if (!dialog.GaveUp()) return {TRequestOutcome::kNotSent, {}};
  if (dialog.Refused()) return {TRequestOutcome::kRefused, dialog.FailedCommand()};
  // The transfer tells the technician; the rest of the action knows it went unanswered.
  w_.engine_.MarkUnanswered();
  return {TRequestOutcome::kUnanswered, dialog.FailedCommand()};
}

std::optional<int32_t> TFrmMain::TSettingsHost::QueryInteger(const std::string& command,
                                                             const std::string& prefix) {
  // Reads the value the successful query left in FReplyValue; a failed query yields no value at
  // all.
  if (!w_.Query(command, false, IntegerReply, prefix)) return std::nullopt;
  return w_.FReplyValue();
}

// The variant supplies the reply check for WFP, so each model can read its own answer form.
bool TFrmMain::TSettingsHost::QueryWfp() { return w_.Query("WFP?", false, w_.variant_.WfpReply(), "WFP"); }

bool TFrmMain::TSettingsHost::QuerySet(const std::string& command) {
  return w_.Query(command, false, SetReply);
}

void TFrmMain::TSettingsHost::SendClosing(const std::string& command) {
  // Waits for the answer up to the reply time-out but reports no outcome to the transfer.
  w_.engine_.RequestUnheeded(command, false, w_.FReplyTimeout, SetReply);
}

std::optional<std::string> TFrmMain::TSettingsHost::AskPasscode() {
  if (!FrmPasscode) return std::nullopt;
  // Cleared before each showing, so an earlier passcode is never offered again.
  FrmPasscode->Clear();
  if (Prompter().ExecDialog(*FrmPasscode) != mrOk) return std::nullopt;
  return FrmPasscode->Passcode().toStdString();
}

bool TFrmMain::TSettingsHost::ControlsToSettings() { return w_.settingsPages_->StorePages(); }

void TFrmMain::TSettingsHost::SettingsToControls() { w_.settingsPages_->ShowPages(); }

// Both settings tabs are revealed together in SettingsLoaded, so the calibration tab's visibility
// stands for both.
bool TFrmMain::TSettingsHost::SettingsPagesShown() const {
  return w_.ui_->PgCMain->isTabVisible(w_.ui_->PgCMain->indexOf(w_.ui_->TSCal));
}

void TFrmMain::TSettingsHost::SettingsLoaded() {
  // The log session follows the newly loaded settings before the pages that depend on them appear.
  w_.logSession_->FollowSettings();
  w_.ui_->PgCMain->setTabVisible(w_.ui_->PgCMain->indexOf(w_.ui_->TSCal), true);
  w_.ui_->PgCMain->setTabVisible(w_.ui_->PgCMain->indexOf(w_.ui_->TSSettings), true);
}

void TFrmMain::TSettingsHost::SetInSync(bool inSync) { w_.SetInSync(inSync); }

void TFrmMain::TSettingsHost::UpdateStatusLine() { w_.UpdateStatusLine(); }

void TFrmMain::TSettingsHost::ClearClockEdited() { w_.settingsPages_->WriteEnded(); }

void TFrmMain::TSettingsHost::SetBusyCursor(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// The pages must exist, with the model set, before the transfer is built: NameLine dereferences
// the EdtID field found inside them.
void TFrmMain::CreateSettingsPages() {
  settingsPages_ = variant_.MakePages(ui_->TSSettings);
  ui_->TSSettings->layout()->addWidget(settingsPages_);
  settingsPages_->SetModel(workingData_.get());
  settingsPages_->OnUpdateStatusLine = [this] { UpdateStatusLine(); };
  // keepShownFields_ is raised only around the tab switch, so SettingsPageShown skips
  // ShowFirstPage for this reveal alone.
  settingsPages_->OnRevealPages = [this] {
    if (ui_->PgCMain->currentWidget() == ui_->TSSettings) return;
    // The page comes up as its fields stand: the refused one still holds what was typed.
    keepShownFields_ = true;
    ui_->PgCMain->setCurrentWidget(ui_->TSSettings);
    keepShownFields_ = false;
  };
  settingsHost_ = std::make_unique<TSettingsHost>(*this);
  settingsTransfer_ = std::make_unique<TSettingsTransfer>(*settingsHost_, *workingData_, *instrumentData_,
                                                          variant_.SavesBeforeLocking());
  settingsTransfer_->NameLine("IDN", FieldCaption(*settingsPages_->findChild<QLineEdit*>(QStringLiteral("EdtID"))));
  // Files of the other model are recognised using that model's settings model. On a W830 it is
  // handed the W840 model, with "W830" as its own name and "W840" as the other's.
  const bool isW830 = variant_.Model() == TViewerModel::W830;
  settingsTransfer_->RecogniseFilesOf(*(isW830 ? w840::Variant() : w830::Variant()).MakeModel(),
                                      isW830 ? QStringLiteral("W830") : QStringLiteral("W840"),
                                      isW830 ? QStringLiteral("W840") : QStringLiteral("W830"));
}

void TFrmMain::ReadSettings1Click() {
  // The hold is built from the log session and lasts exactly as long as the read.
  const TLogSession::TStreamHold hold(*logSession_);
  settingsTransfer_->ReadSettings1Click();
}

void TFrmMain::WriteSettings1Click() {
  const TLogSession::TStreamHold hold(*logSession_);
  settingsTransfer_->WriteSettings1Click();
}

void TFrmMain::CheckSettingsSync() { settingsTransfer_->CheckSettingsSync(); }

void TFrmMain::SettingsPageLeft() {
  // Storing comes first so the sync check compares the values just edited; before the controls are
  // loaded there is nothing to store.
  if (settingsPages_->ControlsLoaded()) settingsPages_->StorePages(false);
  CheckSettingsSync();
}

void TFrmMain::SettingsPageShown() {
  if (!keepShownFields_) settingsPages_->ShowFirstPage();
}

void TFrmMain::RouteTrafficReply(const std::string& reply) {
  // FTraffic is set only while RunTraffic's dialog runs; at any other time the reply is dropped
  // here.
  if (FTraffic) FTraffic->ReplyReceived(reply);
}

void TFrmMain::EndTraffic() {
  // Rejecting closes the dialog as Cancel, which RunTraffic then sorts by link state and the
  // dialog's own flags.
  if (FTraffic) static_cast<QDialog*>(FTraffic)->reject();
}
