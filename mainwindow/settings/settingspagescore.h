#pragma once
// The settings pages of either viewer: every setting of the working model on a
// control, moved both ways by SettingsToControls and ControlsToSettings, the shown
// setpoint record and serial port, and the input checks of the edits. A page set
// (the W830's or the W840's) supplies its form and its tables and answers for its
// serial tabs; this does the rest. Filling the pages never writes the model.
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "mainwindow/settings/settingsbindings.h"
#include "protocol/settingsengine.h"

class QLineEdit;
class QTabBar;
class QTabWidget;
struct TEditBinding;
struct TPageControls;
struct TPageBindings;
struct TStoredRange;

class TSettingsPagesCore : public QWidget {
 public:
  explicit TSettingsPagesCore(QWidget* parent = nullptr);
  ~TSettingsPagesCore() override;

  // The working model the pages show and edit; not owned. Its type must be the
  // page set's.
  void SetModel(TSettingsModel* model) { model_ = model; }
  void SetDecimalChar(QChar c) { decimalChar_ = c; }
  // The Calibration page's edits that the pages fill too (direct mV/V and the
  // calibration weight).
  void SetCalibrationEdits(QLineEdit* directZero, QLineEdit* directSpan, QLineEdit* calWeight);
  // True when leaving edit has just refused its text, said so and given it the
  // focus back, with nothing typed since: a click that left it was told already.
  bool RefusedAsLeft(const QWidget* edit) const;

  void SettingsToControls(bool scaledOnly);
  // Stores every control into the model. A field that cannot be stored (no number,
  // or a value its settings line could not carry back to the viewer or the
  // indicator) keeps the model's value; the others are still stored. The first
  // refusal is shown, and the result says whether there was one.
  bool ControlsToSettings();
  void LoadSetpoint(int n);
  // The shown setpoint's controls into record n, refusals as ControlsToSettings.
  bool StoreSetpoint(int n);
  void RefreshScaledFields();
  // A write has ended: edits that are sent only once made are made again first.
  virtual void WriteEnded() {}

  bool ControlsLoaded() const { return controlsLoaded_; }
  // The decimals the decimal point box shows, and the units box's choice and names.
  int Decimals() const;
  int ShownUnits() const;
  QString UnitsName(int index) const;
  // The pages into the model, the shown setpoint included; false, after one box
  // that names the field and says why, when a field could not be stored. Save, Write
  // and Print then stop, and the field is brought into view; the pages being left
  // (bringToField false) stay left.
  bool StorePages(bool bringToField = true);
  // The model onto the pages, the shown setpoint included.
  void ShowPages();
  // The pages as the Settings tab first shows them.
  void ShowFirstPage();

  // The main window's status line, refreshed when the model is shown or stored.
  std::function<void()> OnUpdateStatusLine;
  // The units text changed: the Calibration page relabels and rebuilds its list.
  std::function<void(const QString& units)> OnUnitsChanged;
  // A refused field is to be brought into view: the window shows the page that
  // holds the pages, keeping what their fields hold.
  std::function<void()> OnRevealPages;
  // The scaled fields were shown: the Calibration page's list follows, in the
  // model's units (an index of CBxUnits).
  std::function<void(int units)> OnShowLinearisation;
  // Every page was shown from the model or stored into it: the Calibration page
  // follows the model's weigh mode.
  std::function<void()> OnModelSettled;

 protected:
  // Called by the page set once its form is set up: binds the shared rows and its own.
  void Bind(const TPageBindings& own);

  // What a page set shows, stores and arranges beyond its tables.
  virtual void ShowOwnSettings() {}
  virtual void ShowOwnScaled() {}
  virtual void StoreOwnSettings() {}
  // The serial record of a tab, whether the tab may change it (the port the
  // indicator is talking through may not), and the use list and enabling of the tab.
  virtual settings::TSerialPort& SerialRecord(int tab) = 0;
  virtual bool SerialRecordLocked(int tab) const = 0;
  virtual void ArrangeSerialTab(int tab) = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;

  TSettingsModel* model_ = nullptr;
  QChar decimalChar_ = u'.';

 private:
  // Why the first field of a collection could not be stored, and that field.
  struct TRefused {
    QString why;
    QWidget* field;
  };
  using TRefusal = std::optional<TRefused>;
  static void Refuse(TRefusal& refusal, QWidget* field, const QString& why);
  void CollectControls(TRefusal& refusal);
  void CollectSetpoint(int n, TRefusal& refusal);
  // Shows the refusal, if any, naming the field and its page, with that page shown
  // and the field focused (unless bringToField is false); true when there was none.
  // quietWhenWarned: a refusal the field's exit check has just warned of, with
  // nothing typed since, is not told again.
  bool Report(const TRefusal& refusal, bool quietWhenWarned = false, bool bringToField = true);
  // The sub-page that holds field, shown, and the field focused.
  void BringToField(QWidget* field);
  void CBxDPChange();
  void CBxUnitsChange();
  void cbEthDHCPChange();
  void tcSerialChange();
  void cbSerialChange();
  void PgCSettingsChange(int index);
  void CtrlSetpointChange(int index);
  // Each setpoint tab shows whether its stored record is in use.
  void CtrlSetpointDrawTab();
  void MemoHeaderChange();
  // Whether an edit has a check on its keys or on leaving it.
  bool HasInputCheck(const QObject* edit) const;
  // A field that takes a number: its decimals, whether it takes whole numbers only,
  // its range, and whether leaving it warns of a value outside that (otherwise only
  // storing it refuses one).
  struct TNumberRule {
    int decimals;
    bool integer;
    TStoredRange range;
    bool warnsRange = true;
  };
  std::optional<TNumberRule> NumberRule(const QLineEdit* edit) const;
  std::optional<int32_t> ReadNumber(const QString& text, const TNumberRule& rule) const;
  bool KeyFilter(QLineEdit* edit, QChar key);
  void ExitCheck(QLineEdit* edit);
  // A field check's warning, remembered until the next key typed into a field.
  void WarnOnExit(const QString& text);
  // A value the line cannot carry is refused, unless it is the one the model holds
  // already (a factory value outside the range, written back as it came).
  void StoreInRange(QLineEdit* edit, int32_t value, const TStoredRange& range, int decimals, int32_t& target,
                    TRefusal& refusal);
  // A numeric field's value into target; its text shows the given decimals.
  void StoreNumber(QLineEdit* edit, const TStoredRange& range, int decimals, int32_t& target, TRefusal& refusal);
  void StoreEdit(QLineEdit* edit, const TEditBinding& binding, int decimals, TRefusal& refusal);
  // The additive tare goes up to the full scale shown for the weigh mode (of the
  // second range in the dual modes).
  TStoredRange AddTareRange(int decimals) const;
  void StoreInteger(QLineEdit* edit, const TStoredRange& range, int32_t& target, TRefusal& refusal);
  void StoreAddress(const std::array<QLineEdit*, 4>& parts, std::string& target, TRefusal& refusal);
  // A direct mV/V text into its stored ten-thousandths, rounded half to even.
  void StoreMilliVoltsPerVolt(QLineEdit* edit, int32_t& target, TRefusal& refusal);
  // The value of a numeric edit showing the given decimals (negative: a whole
  // number); none when it holds no number.
  std::optional<int32_t> ReadEdit(const QLineEdit* edit, int decimals) const;
  void ShowError(const QString& text);
  int SerialTab() const;

  std::unique_ptr<TPageControls> bound_;
  QLineEdit* calDirectZero_ = nullptr;
  QLineEdit* calDirectSpan_ = nullptr;
  QLineEdit* calWeight_ = nullptr;
  bool controlsLoaded_ = false;
  bool setpointLoaded_ = false;
  bool updatingControls_ = false;
  int shownSetpoint_ = 0;
  // The decimals the scaled fields and the shown record were drawn with: a decimal
  // point change reads the typed texts back with these before it draws them anew.
  int shownDecimals_ = 0;
  // The sync filter box shows "50" for a frequency its list lacks: that entry only
  // stands in for the model's value, which stays until the technician picks one.
  bool filterStandsIn_ = false;
  QString exitWarning_;
  const QWidget* refusedAsLeft_ = nullptr;
  // A refused field is being focused again: the focus leaving another field for it
  // is no leaving to check.
  bool refusing_ = false;
  // The edits of whole numbers that the check tables leave out, with their ranges.
  std::map<const QObject*, TStoredRange> integerRanges_;
};
