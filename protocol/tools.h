#pragma once
// Scaled integers (an implied number of decimal places, as the indicator keeps
// weights) to and from display text, and the difference of two command lists.
// None of these raises for bad text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// value / 10^decimals with exactly `decimals` places (0..5) and decimalChar as the
// separator; any other decimal count gives the empty text.
std::string IntToFixedStr(int32_t value, int decimals, char decimalChar);

// The decimal reader of weight log files and chart set-up fields.
double StrToFixedFloat(std::string_view text);

// Whether text is a plain decimal number: at most one sign, in front; digits with
// at most one separator ('.' or decimalChar); at least one digit; no blanks, no
// exponent.
bool IsPlainDecimal(std::string_view text, char decimalChar);

// A typed plain decimal (as above) as an integer count of 10^-places, rounded half
// to even on the decimal digits themselves, so a half stays a half ("0.00015" with 4
// places is 2). Nothing for any other text, or for a number whose count has no
// 32-bit integer.
std::optional<int32_t> DecimalTextToCount(std::string_view text, int places, char decimalChar);

// Deletes from a every line that b holds, compared exactly (a change of letter case
// is a change); only when a holds more than one line and b at least one.
void RemoveCommonLines(std::vector<std::string>& a, const std::vector<std::string>& b);
