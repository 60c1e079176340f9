/*
 * Converts between the indicator's scaled integers and decimal text, and trims one command list by
 * another. IntToFixedStr writes digits from the right into a local buffer. StrToFixedFloat builds
 * an integer and a power-of-ten divisor and divides once at the end. DecimalTextToCount checks its
 * text with IsPlainDecimal, then rounds on the digit string itself rather than through a floating
 * value.
 */
#include "protocol/tools.h"

#include <algorithm>
#include <limits>

std::string IntToFixedStr(int32_t value, int decimals, char decimalChar) {
  if (decimals < 0 || decimals > 5) return std::string();
  const bool negative = value < 0;
  // Widening before negating keeps the lowest int32_t in range: -2147483648 gives a magnitude of
  // 2147483648.
  uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                                : static_cast<uint64_t>(value);
  // Digits from the right: the fraction places first, then the integer part.
  char buffer[32];
  char* end = buffer + sizeof buffer;
  char* p = end;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (decimals > 0) *--p = decimalChar;
  // At least one integer digit is always written: 5 with 2 decimals gives '5', '0', '.', '0', read
  // as "0.05".
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  return std::string(p, end);
}

double StrToFixedFloat(std::string_view text) {
  // Past eighteen digits the text is no number the programs wrote; the value stops
  // growing there rather than overflowing.
  constexpr int64_t kLimit = 100'000'000'000'000'000;
  int64_t value = 0;
  int64_t divisor = 0;
  bool negative = false;
  for (const char c : text) {
    if (c == '-') {
      negative = true;
    } else if (c == '.') {
      // The divisor starts at 1 at the separator and gains a factor of ten per later digit:
      // "12.34" gives 1234 / 100.
      divisor = 1;
    } else {
      const int worth = static_cast<unsigned char>(c) - '0';
      if (value < kLimit && value > -kLimit && divisor < kLimit) {
        value = value * 10 + worth;
        divisor *= 10;
      }
    }
  }
  const double v = static_cast<double>(negative ? -value : value);
  return v / static_cast<double>(divisor == 0 ? 1 : divisor);
}

bool IsPlainDecimal(std::string_view text, char decimalChar) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  bool anyDigit = false, separator = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      anyDigit = true;
    } else if ((c == '.' || c == decimalChar) && !separator) {
      separator = true;
    } else {
      return false;
    }
  }
  return anyDigit;
}

std::optional<int32_t> DecimalTextToCount(std::string_view text, int places, char decimalChar) {
  if (!IsPlainDecimal(text, decimalChar)) return std::nullopt;
  // IsPlainDecimal needs at least one digit, so text is not empty here.
  const bool negative = text.front() == '-';
  // The number is digits x 10^exponent; leading zeros say nothing and are dropped.
  std::string digits;
  int64_t exponent = places;
  bool separator = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // Leading zeros are dropped, but every fraction digit lowers the exponent: "0.05" with 2
      // places keeps the digits "5" with exponent 0.
      if (!digits.empty() || c != '0') digits += c;
      if (separator) --exponent;
    } else if (c != '+' && c != '-') {
      separator = true;
    }
  }
  if (digits.empty()) return 0;
  // Whole digits and the first dropped one; what follows only says "more than half".
  const int64_t wholeCount = static_cast<int64_t>(digits.size()) + exponent;
  constexpr int64_t kLimit = int64_t{1} << 31;
  // More than ten whole digits cannot fit in 32 bits.
  if (wholeCount > 10) return std::nullopt;
  int64_t count = 0;
  for (int64_t k = 0; k < std::max<int64_t>(wholeCount, 0); ++k)
    count = count * 10 + (k < static_cast<int64_t>(digits.size()) ? digits[static_cast<std::size_t>(k)] - '0' : 0);
  // "0.25" with 1 place gives digits "25" and a wholeCount of 1: the count is 2, and the dropped 5
  // with nothing after it leaves the even 2 as it is.
  if (wholeCount >= 0 && wholeCount < static_cast<int64_t>(digits.size())) {
    const std::size_t first = static_cast<std::size_t>(wholeCount);
    const int dropped = digits[first] - '0';
    const bool beyondHalf = digits.find_first_not_of('0', first + 1) != std::string::npos;
    if (dropped > 5 || (dropped == 5 && (beyondHalf || count % 2 != 0))) ++count;
  }
  // The negative side reaches 2^31 and the positive side 2^31-1.
  if (count > (negative ? kLimit : kLimit - 1)) return std::nullopt;
  return static_cast<int32_t>(negative ? -count : count);
}

void RemoveCommonLines(std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() <= 1 || b.empty()) return;
  // Each line of a is searched for through all of b.
  std::erase_if(a, [&](const std::string& line) { return std::find(b.begin(), b.end(), line) != b.end(); });
}
