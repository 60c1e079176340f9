#pragma once
// What a field may hold, refused as it is typed or pasted: a text setting's
// characters, and a drop-down's typed entry. A refusal is told by a short note at
// the field, never by a box per key.
#include <QString>
#include <QValidator>

class QComboBox;
class QWidget;

// A text setting travels as Latin-1 between double quotes and ends at ';', on a
// line of its own: no control character either (C0, DEL or C1).
bool CarriedInTextSetting(QChar c);
// Whether a text setting carries every character of text; a line break only where
// lineBreaks allows it (between the header's lines).
bool TextSettingCarries(const QString& text, bool lineBreaks = false);
inline const QString kTextSettingNote =
    QStringLiteral("Only Latin-1 characters, without \" or ;, can be sent to the indicator");
inline const QString kListEntryNote = QStringLiteral("Only an entry of the list can be chosen");

// Shows note in a tool tip at the field.
void ShowFieldNote(QWidget* field, const QString& note);

// Takes a text setting's characters; anything else is refused with its note at the
// validated field.
class TTextSettingValidator final : public QValidator {
 public:
  explicit TTextSettingValidator(QWidget* field);
  State validate(QString& input, int& pos) const override;

 private:
  QWidget* field_;
};

// Takes in an editable drop-down only what begins one of its entries; leaving it
// with a part of an entry completes that entry, or returns to the chosen one.
class TEntryValidator final : public QValidator {
 public:
  explicit TEntryValidator(QComboBox* box);
  State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 private:
  QComboBox* box_;
};
