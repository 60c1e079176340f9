#pragma once
// A part of a dotted address (IP, mask, gateway, DNS): digits only, 0 to 255,
// checked as it comes.
#include <QString>
#include <QValidator>

class QWidget;

// One to three digits, 0 to 255.
bool IsAddressPart(const QString& text);
inline const QString kAddressPartNote = QStringLiteral("An address part is a number from 0 to 255");

// Takes into an address part only digits that keep it within 0 to 255, however they
// come (keys, paste, an input method); anything else is refused with its note at the
// field.
class TAddressPartValidator final : public QValidator {
 public:
  explicit TAddressPartValidator(QWidget* field);
  State validate(QString& input, int& pos) const override;

 private:
  QWidget* field_;
};
