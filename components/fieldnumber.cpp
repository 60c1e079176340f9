#include "components/fieldnumber.h"

#include <algorithm>

#include "protocol/tools.h"

std::optional<int32_t> FieldNumber(const QString& text, int decimals, QChar decimalChar) {
  const QString number = text.trimmed();
  // A character beyond Latin-1 would come through as '?', which is no digit either.
  if (std::any_of(number.begin(), number.end(), [](QChar c) { return c.unicode() > 0xff; })) return std::nullopt;
  return DecimalTextToCount(number.toLatin1().toStdString(), decimals, decimalChar.toLatin1());
}

std::optional<int32_t> FieldInteger(const QString& text) {
  if (text.contains(u'.') || text.contains(u',')) return std::nullopt;
  return FieldNumber(text, 0, u'.');
}
