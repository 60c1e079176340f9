#pragma once
// The one reading of what a technician typed into a field that takes a number, in
// every page and dialog: blanks around the number are no part of it (they go when
// the field is left); one sign in front, digits, one decimal character and no
// thousands separator. Any other text is no number: it is refused, never read as
// another one.
#include <QString>
#include <cstdint>
#include <optional>

// The text in counts of 10^-decimals, rounded half to even; nothing for text that is
// no number or no 32-bit count.
std::optional<int32_t> FieldNumber(const QString& text, int decimals, QChar decimalChar);
// The same for a field that takes whole numbers: a decimal character is refused.
std::optional<int32_t> FieldInteger(const QString& text);
