/*
 * Checks an address part as it is typed: digits only, one to three of them, with a value of at
 * most 255. Anything refused also shows its note at the field.
 */
#include "mainwindow/fields/addresspart.h"

#include <QWidget>
#include <algorithm>

#include "mainwindow/fields/fieldvalidators.h"

bool IsAddressPart(const QString& text) {
  if (text.isEmpty() || text.size() > 3) return false;
  if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) return false;
  return text.toInt() <= 255;
}

TAddressPartValidator::TAddressPartValidator(QWidget* field) : QValidator(field), field_(field) {}

QValidator::State TAddressPartValidator::validate(QString& input, int&) const {
  // Empty counts as Intermediate, so the field can be cleared and retyped without showing the
  // note.
  if (input.isEmpty()) return Intermediate;
  if (IsAddressPart(input)) return Acceptable;
  ShowFieldNote(field_, kAddressPartNote);
  return Invalid;
}
