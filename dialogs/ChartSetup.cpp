/*
 * Runs the Chart Setup dialog and its checks. SetValues fills the four number fields as
 * two-decimal texts in DecimalChar. The event filter on those fields drops keystrokes that cannot
 * belong to a number. Enter rewrites a field to its own decimals. Leaving a field for another
 * widget of the dialog also refuses text that is no number and warns of an out-of-range value. OK
 * reads every field again with ReadChartNumber before comparing the ranges. The refusing_ flag,
 * set by Refuse and read by the filter, keeps the focus change caused by a message box from
 * checking the field a second time.
 */
#include "dialogs/ChartSetup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QToolTip>
#include <QValidator>
#include <algorithm>
#include <exception>

#include "components/fieldnumber.h"

#include "platform/chart/chartmodel.h"
#include "platform/guard.h"
#include "platform/prompter.h"
#include "protocol/tools.h"
#include "ui_ChartSetup.h"

// Cleared by the destructor only when it points at the dialog being destroyed.
TFrmChartSetup* FrmChartSetup = nullptr;

namespace {

// The limits are counts in FieldNumber's units (10^-decimals), so with 2 weight decimals 999999
// stands for 9999.99, while time fields have 0 decimals.
constexpr int32_t kTimeMin = 0;
constexpr int32_t kTimeMax = 1000;
constexpr int32_t kWeightLimit = 999999;

// Callers reject characters above 0xff first, because toLatin1 would turn them into '?'.
std::string Latin1(const QString& text) { return text.toLatin1().toStdString(); }
QString FromLatin1(const std::string& text) { return QString::fromLatin1(text.c_str()); }

// Both limits are written with the field's own decimals and decimal character.
QString OutOfRange(int32_t min, int32_t max, int decimals, char decimalChar) {
  return QStringLiteral("Out of Range: (%1 to %2)")
      .arg(FromLatin1(IntToFixedStr(min, decimals, decimalChar)), FromLatin1(IntToFixedStr(max, decimals, decimalChar)));
}

const QString kCommentNote = QStringLiteral("Only Latin-1 characters can be kept in the log file");

// The comment is a line of the Latin-1 log file: no control character (C0, DEL or
// C1), nothing beyond Latin-1, however it comes (keys, paste, an input method).
class TCommentValidator final : public QValidator {
 public:
  // The field is the validator's QObject parent, so the validator lives exactly as long as the
  // field.
  explicit TCommentValidator(QLineEdit* field) : QValidator(field), field_(field) {}
  State validate(QString& input, int&) const override {
    // Kept are 32..126 and 0xA0..0xFF; C0 controls, DEL (127) and C1 (0x80..0x9F) are refused.
    const bool kept = std::all_of(input.begin(), input.end(), [](QChar c) {
      const char16_t u = c.unicode();
      return u >= 32 && (u < 127 || u >= 0xa0) && u <= 0xff;
    });
    // No Intermediate state is used, so one bad character rejects the whole edit, a paste
    // included.
    if (kept) return Acceptable;
    // The note appears just below the field's left edge.
    QToolTip::showText(field_->mapToGlobal(QPoint(0, field_->height())), kCommentNote, field_);
    return Invalid;
  }

 private:
  QLineEdit* field_;
};

}  // namespace

// A decimal character that passes IsPlainDecimal is swapped for '.', so with ',' the text " -12,5
// " reaches StrToFixedFloat as "-12.5".
std::optional<double> ReadChartNumber(const QString& text, QChar decimalChar) {
  const QString number = text.trimmed();
  if (std::any_of(number.begin(), number.end(), [](QChar c) { return c.unicode() > 0xff; })) return std::nullopt;
  std::string latin1 = Latin1(number);
  if (!IsPlainDecimal(latin1, decimalChar.toLatin1())) return std::nullopt;
  std::replace(latin1.begin(), latin1.end(), decimalChar.toLatin1(), '.');
  return StrToFixedFloat(latin1);
}

TFrmChartSetup::TFrmChartSetup(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFrmChartSetup>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Only the four number fields are filtered; the comment is checked by its validator.
  for (QLineEdit* edit : NumberFields()) edit->installEventFilter(this);
  ui_->EdtComment->setValidator(new TCommentValidator(ui_->EdtComment));
  // Every number field holds a number from the start.
  SetValues(0, 0, 0, 0, QString(), QString());
  connect(ui_->BtnAuto, &QPushButton::clicked, this, [this] { BtnAutoClick(); });
  connect(ui_->BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  // Cancel gives the same result as Escape does through reject.
  connect(ui_->BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFrmChartSetup::~TFrmChartSetup() {
  if (FrmChartSetup == this) FrmChartSetup = nullptr;
}

// Escape is Cancel.
void TFrmChartSetup::reject() { done(mrCancel); }

// For example, 12.5 with DecimalChar ',' gives "12.50" and then "12,50".
QString TFrmChartSetup::Fixed(double value) const {
  QString text = QString::number(value, 'f', 2);
  text.replace(QLatin1Char('.'), DecimalChar);
  return text;
}

// The texts are not brought to each field's decimals here; that happens only on Enter or on
// leaving the field.
void TFrmChartSetup::SetValues(double start, double end, double minWeight, double maxWeight, const QString& units,
                               const QString& comment) {
  ui_->EdtTstart->setText(Fixed(start));
  ui_->EdtTend->setText(Fixed(end));
  ui_->Edtminwgt->setText(Fixed(minWeight));
  ui_->EdtMaxWgt->setText(Fixed(maxWeight));
  ui_->LblMinUnits->setText(units);
  ui_->LblMaxUnits->setText(units);
  ui_->EdtComment->setText(comment);
}

double TFrmChartSetup::Number(const QLineEdit* edit) const {
  // Once BtnOkClick has accepted, every field holds a number, so the 0 fallback then never
  // applies.
  return ReadChartNumber(edit->text(), DecimalChar).value_or(0);
}

double TFrmChartSetup::StartTime() const { return Number(ui_->EdtTstart); }
double TFrmChartSetup::EndTime() const { return Number(ui_->EdtTend); }
double TFrmChartSetup::MinWeight() const { return Number(ui_->Edtminwgt); }
double TFrmChartSetup::MaxWeight() const { return Number(ui_->EdtMaxWgt); }
QString TFrmChartSetup::Comment() const { return ui_->EdtComment->text(); }

// With no chart, or when a query fails, the affected values are 0. A tenth of the weight span pads
// both ends: bottom 10 and top 110 give 0.00 and 120.00. The start time is always "0".
void TFrmChartSetup::BtnAutoClick() {
  Guarded([this] {
    double first = 0, last = 0, bottom = 0, top = 0;
    if (!Chart || !Chart->WeightTimes(first, last)) last = 0;
    if (!Chart || !Chart->LeftValues(bottom, top)) bottom = top = 0;
    const double span = (top - bottom) / 10;
    ui_->EdtTstart->setText(QStringLiteral("0"));
    ui_->EdtTend->setText(Fixed(last));
    ui_->EdtMaxWgt->setText(Fixed(top + span));
    ui_->Edtminwgt->setText(Fixed(bottom - span));
  });
}

// BtnOkClick checks the fields in this order and refuses the first that fails.
std::array<QLineEdit*, 4> TFrmChartSetup::NumberFields() const {
  return {ui_->EdtTstart, ui_->EdtTend, ui_->Edtminwgt, ui_->EdtMaxWgt};
}

void TFrmChartSetup::BtnOkClick() {
  // Putting the focus back on a field that was left holding no number does not
  // cancel a click: each field is checked again here.
  for (QLineEdit* edit : NumberFields()) {
    // Refusing and returning keeps the dialog open with the focus on that field.
    if (ReadChartNumber(edit->text(), DecimalChar)) continue;
    Refuse(edit);
    return;
  }
  // Equal values are refused too; after either warning the dialog stays open.
  if (EndTime() <= StartTime())
    Prompter().MessageDlg(QStringLiteral("Start time MUST be less than End time!"), TMsgDlgType::mtWarning, mbOK);
  else if (MaxWeight() <= MinWeight())
    Prompter().MessageDlg(QStringLiteral("Min weight MUST be less than Max weight!"), TMsgDlgType::mtWarning, mbOK);
  else
    done(mrOk);
}

bool TFrmChartSetup::IsTimeField(const QObject* edit) const { return edit == ui_->EdtTstart || edit == ui_->EdtTend; }

int TFrmChartSetup::Decimals(const QLineEdit* edit) const {
  // Time fields take whole numbers; a DecimalPlaces of 7 acts as 5 and -1 as 0.
  return IsTimeField(edit) ? 0 : std::clamp(DecimalPlaces, 0, 5);
}

void TFrmChartSetup::WarnOfRange(const QLineEdit* edit) {
  const int32_t min = IsTimeField(edit) ? kTimeMin : -kWeightLimit;
  const int32_t max = IsTimeField(edit) ? kTimeMax : kWeightLimit;
  Prompter().MessageDlg(OutOfRange(min, max, Decimals(edit), DecimalChar.toLatin1()), TMsgDlgType::mtError, mbOK);
}

void TFrmChartSetup::Refuse(QLineEdit* edit) {
  // The focus coming back leaves the field it had gone to: that is no leaving.
  const QScopedValueRollback<bool> refusing(refusing_, true);
  WarnOfRange(edit);
  edit->setFocus();
}

void TFrmChartSetup::Normalise(QLineEdit* edit, bool check) {
  const QString trimmed = edit->text().trimmed();
  // The text is set only when trimming changed it, so blanks go even when the rest is no number.
  if (trimmed != edit->text()) edit->setText(trimmed);
  const int decimals = Decimals(edit);
  // Text that is no number stays as typed, and leaving the field refuses it.
  const std::optional<int32_t> value = FieldNumber(trimmed, decimals, DecimalChar);
  if (!value) {
    if (check) Refuse(edit);
    return;
  }
  // With 2 decimals, "3,5" is the count 350, and the field is rewritten from that count.
  edit->setText(FromLatin1(IntToFixedStr(*value, decimals, DecimalChar.toLatin1())));
  const int32_t min = IsTimeField(edit) ? kTimeMin : -kWeightLimit;
  const int32_t max = IsTimeField(edit) ? kTimeMax : kWeightLimit;
  // An out-of-range value is only warned of; the text stays and the focus is not moved back.
  if (check && (*value < min || *value > max)) WarnOfRange(edit);
}

bool TFrmChartSetup::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Normalise(edit, false);
      // The key is consumed, so Enter in a number field never reaches the dialog's default button.
      return true;
    }
    const QString typed = key->text();
    // Ctrl combinations pass, so a paste can bring any text; leaving the field refuses it.
    if (typed.size() == 1 && !(key->modifiers() & Qt::ControlModifier)) {
      const char16_t u = typed.front().unicode();
      // Control characters pass so that Backspace and Tab work; both '.' and ',' pass whatever
      // DecimalChar is, and letters such as 'e' are dropped before the field sees them.
      const bool passes = u < 32 || u == ' ' || u == '+' || u == ',' || u == '-' || u == '.' || (u >= '0' && u <= '9');
      if (!passes) return true;
    }
  } else if (edit && event->type() == QEvent::FocusOut) {
    // Only a move within this dialog leaves the field: the box the check raises
    // must not check it again.
    QWidget* next = QApplication::focusWidget();
    if (next && next->window() == window() && !refusing_) Normalise(edit, true);
  }
  return QDialog::eventFilter(watched, event);
}
