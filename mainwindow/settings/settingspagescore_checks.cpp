#include "mainwindow/settings/settingspagescore.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <algorithm>
#include <map>

#include "components/NumEdit.h"
#include "mainwindow/settings/settingsbindings.h"
#include "mainwindow/fields/fieldtext.h"
#include "components/fieldnumber.h"
#include "mainwindow/settings/pagecontrols.h"
#include "platform/prompter.h"
#include "protocol/tools.h"

// The input checks of the pages' edits: what a key may type, what leaving a field
// warns of, and the header's six lines of thirty characters.
namespace {

// Limits of the checked edits by their Tag, in stored units.
struct TLimit {
  int min, max, decimals;
};
constexpr TLimit kEditLimits[23] = {
    {0, 0, 0},       {15, 60, 0},     {100, 999999, 0}, {100, 999999, 0}, {0, 999999, 0}, {0, 10, 0},
    {0, 20, 0},      {0, 200, 0},     {1, 200, 0},      {0, 100, 0},      {1, 200, 0},    {1, 99, 0},
    {10, 999999, 0}, {10, 999999, 0}, {0, 999999, 0},   {0, 999999, 0},   {-99999, 999999, 0},
    {1, 999999, 3},  {100, 60000, 0}, {100, 60000, 0},  {1, 20, 0},       {0, 20, 0},     {0, 60000, 0},
};

enum class TCheck { kNone, kDecimalPoint, kTableDecimals, kAddTare, kFilterOnly, kHostName };

// The checks of both page sets by control name (each name is one page set's or both's).
const std::map<QString, TCheck>& CheckKinds() {
  static const std::map<QString, TCheck> kinds = {
      {"EdtFS1", TCheck::kDecimalPoint},         {"EdtFs2", TCheck::kDecimalPoint},
      {"EdtZband", TCheck::kDecimalPoint},       {"EdtInflight", TCheck::kDecimalPoint},
      {"EdtHysteresis", TCheck::kDecimalPoint},  {"EdtTarget", TCheck::kDecimalPoint},
      {"EdtFlight", TCheck::kDecimalPoint},      {"EdtTol", TCheck::kDecimalPoint},
      {"EdtCalWeight", TCheck::kDecimalPoint},   {"edtAddTare", TCheck::kAddTare},
      {"EdtConversionFactor", TCheck::kTableDecimals}, {"EdtSetpJogOn", TCheck::kTableDecimals},
      {"EdtSetpJogOff", TCheck::kTableDecimals}, {"EdtSetpOptJogSet", TCheck::kTableDecimals},
      {"EdtSetpOptMaxJogSets", TCheck::kTableDecimals}, {"EdtSetpOptDelayCheck", TCheck::kTableDecimals},
      {"EDtRows", TCheck::kFilterOnly},          {"EdtCols", TCheck::kFilterOnly},
      {"edtEthHostname", TCheck::kHostName},     {"edtEthSearchDomain", TCheck::kHostName},
  };
  return kinds;
}

TCheck CheckOf(const QObject* o) {
  const auto it = CheckKinds().find(o->objectName());
  return it == CheckKinds().end() ? TCheck::kNone : it->second;
}

}  // namespace

bool TSettingsPagesCore::HasInputCheck(const QObject* edit) const {
  return CheckOf(edit) != TCheck::kNone || integerRanges_.count(edit) != 0;
}

bool TSettingsPagesCore::RefusedAsLeft(const QWidget* edit) const {
  return edit == refusedAsLeft_ && QApplication::focusWidget() == edit;
}

std::optional<TSettingsPagesCore::TNumberRule> TSettingsPagesCore::NumberRule(const QLineEdit* edit) const {
  const int tag = std::clamp(edit->property("Tag").toInt(), 0, 22);
  const TLimit& limit = kEditLimits[tag];
  switch (CheckOf(edit)) {
    case TCheck::kDecimalPoint: return TNumberRule{Decimals(), false, {limit.min, limit.max}};
    case TCheck::kTableDecimals: return TNumberRule{limit.decimals, limit.decimals == 0, {limit.min, limit.max}};
    case TCheck::kAddTare:
      if (!model_) return std::nullopt;
      return TNumberRule{Decimals(), false, AddTareRange(Decimals())};
    case TCheck::kFilterOnly: return TNumberRule{0, true, {limit.min, limit.max}, false};
    case TCheck::kHostName: return std::nullopt;
    case TCheck::kNone: break;
  }
  const auto integer = integerRanges_.find(edit);
  if (integer == integerRanges_.end()) return std::nullopt;
  return TNumberRule{0, true, integer->second, false};
}

std::optional<int32_t> TSettingsPagesCore::ReadNumber(const QString& text, const TNumberRule& rule) const {
  return rule.integer ? FieldInteger(text) : FieldNumber(text, rule.decimals, decimalChar_);
}

void TSettingsPagesCore::MemoHeaderChange() {
  QPlainTextEdit* memo = bound_->memo;
  while (memo->blockCount() > 6) {
    // From the end of the line before, so that an empty last line goes too.
    QTextCursor cursor(memo->document());
    cursor.setPosition(memo->document()->lastBlock().position() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    Prompter().ShowMessage(kHeaderLimit);
  }
}

bool TSettingsPagesCore::KeyFilter(QLineEdit* edit, QChar key) {
  const char16_t u = key.unicode();
  const std::optional<TNumberRule> rule = NumberRule(edit);
  if (u == '\r') {
    // Enter brings a number to its decimals; text that is no number stays as typed,
    // for leaving the field to refuse.
    if (const std::optional<int32_t> value = rule ? ReadNumber(edit->text(), *rule) : std::nullopt)
      edit->setText(FromLatin1(IntToFixedStr(*value, rule->decimals, decimalChar_.toLatin1())));
    return false;
  }
  if (u == ',' || u == '.') return !(rule && rule->integer);
  if (u == ' ' || u == '+' || u == '-') return true;
  if ((u >= 32 && u <= '/') || u > '9') return false;
  return true;
}

void TSettingsPagesCore::WarnOnExit(const QString& text) {
  exitWarning_ = text;
  ShowError(text);
}

void TSettingsPagesCore::ExitCheck(QLineEdit* edit) {
  if (CheckOf(edit) == TCheck::kHostName) {
    const QString error = HostNameError(bound_->hostName->text());
    if (!error.isEmpty()) WarnOnExit(error);
    return;
  }
  const std::optional<TNumberRule> rule = NumberRule(edit);
  if (!rule) return;
  const QString trimmed = edit->text().trimmed();
  if (trimmed != edit->text()) edit->setText(trimmed);
  const std::optional<int32_t> value = ReadNumber(trimmed, *rule);
  if (!value) {
    // Text that is no number is never made one: it stays to be mended, in the field.
    const QScopedValueRollback<bool> refusing(refusing_, true);
    WarnOnExit(OutOfRangeText(rule->range.min, rule->range.max, rule->decimals, decimalChar_));
    edit->setFocus();
    refusedAsLeft_ = edit;
    return;
  }
  edit->setText(FromLatin1(IntToFixedStr(*value, rule->decimals, decimalChar_.toLatin1())));
  if (rule->warnsRange && (*value < rule->range.min || *value > rule->range.max))
    WarnOnExit(OutOfRangeText(rule->range.min, rule->range.max, rule->decimals, decimalChar_));
}

bool TSettingsPagesCore::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    exitWarning_.clear();
    refusedAsLeft_ = nullptr;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == bound_->memo) {
      if (IsTypedCharacter(typed) && typed.front().unicode() > 32 &&
          bound_->memo->textCursor().block().text().size() >= 30) {
        Prompter().ShowMessage(kHeaderLimit);
        return true;
      }
      return false;
    }
    // The host name edits take any text; their check is on leaving.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && CheckOf(edit) != TCheck::kHostName &&
                                                       (enter || typed.size() == 1) &&
                                                       !(key->modifiers() & Qt::ControlModifier)) {
      if (enter) return !KeyFilter(edit, QChar(u'\r'));
      // Delete and the other editing keys are no typed characters.
      if (!IsTypedCharacter(typed) || typed.front().unicode() < 32) return false;
      // Alt or Super with a key is the window's, never typed text.
      if (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return true;
      return !KeyFilter(edit, typed.front());
    }
  } else if (event->type() == QEvent::FocusOut) {
    // Only a move within this window is leaving the field: the warning box that the
    // check raises must not check again.
    QWidget* next = QApplication::focusWidget();
    // Nor is the focus coming back to a refused field, nor a field hidden with its
    // page: the page change stores the pages and tells of it.
    if (auto* edit = qobject_cast<QLineEdit*>(watched);
        edit && next && next->window() == edit->window() && !refusing_ && edit->isVisible())
      ExitCheck(edit);
  }
  return QWidget::eventFilter(watched, event);
}
