/*
 * Builds the Calibration page's widgets and hands them to the shared steps. Linearisation rows are
 * formatted here, with the indicator's sixteenths-of-a-count weights turned into text one decimal
 * finer than the display. Each step button is wired to a step member function through a runner the
 * caller supplies. The steps reach the page's text fields through Edit, and
 * ArrangeForAbsoluteCalibration switches the page between weighing and absolute mV/V entry.
 */
#include "mainwindow/calibration/calibrationpage.h"

#include <QFontDatabase>
#include <QPushButton>
#include <cmath>
#include <cstdlib>

#include "mainwindow/fields/decimalkeys.h"
#include "protocol/tools.h"
#include "ui_calibrationpage.h"

namespace {

// Tenths of a count with one place more than the display's decimals. The scaled
// text takes five places at most: at five decimals the tenth goes behind them.
std::string TenthsText(int32_t tenths, int decimals, char decimalChar) {
  // Below five decimals the tenth is simply one more fixed place.
  if (decimals < 5) return IntToFixedStr(tenths, decimals + 1, decimalChar);
  // Division truncates toward zero, so -7 tenths gives 0 counts and the sign would be lost; the
  // next line puts the minus back in front.
  const int32_t counts = tenths / 10;
  std::string text = IntToFixedStr(counts, decimals, decimalChar);
  if (tenths < 0 && counts == 0) text.insert(0, 1, '-');
  return text + static_cast<char>('0' + std::abs(tenths % 10));
}

}  // namespace

QString LinearisationRow(int point, int32_t percent, int32_t weight, int decimals, char decimalChar,
                         const QString& unit) {
  // A zero percentage gives a row with only its point number, e.g. "3:".
  if (percent == 0) return QStringLiteral("%1:").arg(point);
  // The indicator keeps the weight in sixteenths of a count: one decimal more shows it.
  const auto tenths = static_cast<int32_t>(std::nearbyint(weight * 10.0 / 16.0));
  const std::string w = TenthsText(tenths, decimals, decimalChar);
  return QStringLiteral("%1: %2%   %3 %4")
      .arg(point)
      .arg(percent, 4)
      .arg(QString::fromLatin1(w.data(), static_cast<qsizetype>(w.size())), unit);
}

TCalibrationPage::TCalibrationPage(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TCalibrationPage>()) {
  ui_->setupUi(this);
  // The rows line up their percentages and weights.
  ui_->LBxLCal->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // With no NormaliseWeight set, the typed text passes through unchanged.
  new TDecimalKeys(ui_->EdtLCalWeight, [this](const QString& text) { return NormaliseWeight ? NormaliseWeight(text) : text; });
  // Set stays disabled while the weight field is empty.
  connect(ui_->EdtLCalWeight, &QLineEdit::textChanged, this,
          [this](const QString& text) { ui_->BtnLSet->setEnabled(!text.isEmpty()); });
}

TCalibrationPage::~TCalibrationPage() = default;

QLineEdit* TCalibrationPage::Edit(TCalibrationSteps::TField field) const {
  using TField = TCalibrationSteps::TField;
  switch (field) {
    case TField::kSpanWeight: return ui_->EdtCalWeight;
    case TField::kLinWeight: return ui_->EdtLCalWeight;
    case TField::kDirectZero: return ui_->edtCalDirectZero;
    case TField::kDirectSpan: return ui_->edtCalDirectSpan;
  }
  // Reached only for a value outside the enum's four cases.
  return ui_->EdtCalWeight;
}

int TCalibrationPage::SelectedLinPoint() const {
  const QListWidget* list = ui_->LBxLCal;
  const QListWidgetItem* item = list->currentItem();
  // A current item that is not selected counts as no selection.
  return item && item->isSelected() ? list->row(item) : -1;
}

void TCalibrationPage::ConnectSteps(const std::function<void(void (TCalibrationSteps::*step)())>& run) {
  auto bind = [this, &run](QPushButton* button, void (TCalibrationSteps::*step)()) {
    // run is copied into each handler, so the caller's function object need not outlive this call.
    connect(button, &QPushButton::clicked, this, [run, step] { run(step); });
  };
  bind(ui_->BtnZero, &TCalibrationSteps::BtnZeroClick);
  bind(ui_->BTnSpan, &TCalibrationSteps::BTnSpanClick);
  bind(ui_->btnCalDirect, &TCalibrationSteps::btnCalDirectClick);
  bind(ui_->BtnLSet, &TCalibrationSteps::BtnLSetClick);
  bind(ui_->BtnLClear, &TCalibrationSteps::BtnLClearClick);
  bind(ui_->btnBackupCal, &TCalibrationSteps::btnBackupCalClick);
  bind(ui_->btnRestoreCal, &TCalibrationSteps::btnRestoreCalClick);
}

void TCalibrationPage::SetUnits(const QString& units) {
  ui_->lblCalWeightUnits->setText(units);
  ui_->lblLCalWeightUnits->setText(units);
}

void TCalibrationPage::SetLinearisationRows(const QStringList& rows) {
  QListWidget* list = ui_->LBxLCal;
  // Signals stay blocked while the texts change, so rewriting the rows fires no selection or
  // change handlers.
  const QSignalBlocker block(list);
  // Existing items are relabelled rather than recreated, which keeps the current row; items past
  // rows.size() are left as they are.
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (i < list->count())
      list->item(static_cast<int>(i))->setText(rows[i]);
    else
      list->addItem(rows[i]);
  }
}

void TCalibrationPage::ArrangeForAbsoluteCalibration(bool absolute) {
  for (QWidget* weighing : {static_cast<QWidget*>(ui_->lblCalWeight), static_cast<QWidget*>(ui_->lblCalWeightUnits),
                            static_cast<QWidget*>(ui_->EdtCalWeight), static_cast<QWidget*>(ui_->GBxLin)})
    weighing->setHidden(absolute);
  // The direct mV/V group is usable only in absolute mode.
  for (QWidget* direct : {static_cast<QWidget*>(ui_->edtCalDirectZero), static_cast<QWidget*>(ui_->edtCalDirectSpan),
                          static_cast<QWidget*>(ui_->btnCalDirect)})
    direct->setEnabled(absolute);
}
