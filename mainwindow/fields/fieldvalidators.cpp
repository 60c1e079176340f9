#include "mainwindow/fields/fieldvalidators.h"

#include <QComboBox>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

bool CarriedInTextSetting(QChar c) {
  const char16_t u = c.unicode();
  // C0 and C1 control characters and DEL would act on the indicator's line, not show.
  const bool control = u < 32 || (u >= 127 && u < 0xa0);
  return !control && u <= 0xff && u != u'"' && u != u';';
}

bool TextSettingCarries(const QString& text, bool lineBreaks) {
  // A character beyond the basic plane is two surrogates, each beyond Latin-1.
  return std::all_of(text.begin(), text.end(),
                     [lineBreaks](QChar c) { return CarriedInTextSetting(c) || (lineBreaks && c == u'\n'); });
}

void ShowFieldNote(QWidget* field, const QString& note) {
  QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
}

TTextSettingValidator::TTextSettingValidator(QWidget* field) : QValidator(field), field_(field) {}

QValidator::State TTextSettingValidator::validate(QString& input, int&) const {
  if (TextSettingCarries(input)) return Acceptable;
  ShowFieldNote(field_, kTextSettingNote);
  return Invalid;
}

namespace {

// The entries that text begins, letter case aside.
QStringList EntriesBegunBy(const QComboBox& box, const QString& text) {
  QStringList entries;
  for (int i = 0; i < box.count(); ++i)
    if (box.itemText(i).startsWith(text, Qt::CaseInsensitive)) entries << box.itemText(i);
  return entries;
}

}  // namespace

TEntryValidator::TEntryValidator(QComboBox* box) : QValidator(box), box_(box) {}

QValidator::State TEntryValidator::validate(QString& input, int&) const {
  if (box_->findText(input, Qt::MatchExactly) >= 0) return Acceptable;
  if (!EntriesBegunBy(*box_, input).isEmpty()) return Intermediate;
  ShowFieldNote(box_, kListEntryNote);
  return Invalid;
}

void TEntryValidator::fixup(QString& input) const {
  const QStringList entries = EntriesBegunBy(*box_, input);
  input = entries.size() == 1 ? entries.front() : box_->itemText(box_->currentIndex());
}
