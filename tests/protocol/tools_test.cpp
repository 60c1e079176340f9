#include "protocol/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

TEST(IntToFixedStr, WritesScaledIntegersWithTheGivenSeparator) {
  const struct {
    int32_t value;
    int decimals;
    char sep;
    const char* want;
  } cases[] = {
      {1250, 2, '.', "12.50"},   {5, 2, '.', "0.05"},       {-5, 1, '.', "-0.5"},
      {1234, 6, '.', ""},        {1234, -1, '.', ""},       {-1234, 0, ',', "-1234"},
      {1234, 3, ',', "1,234"},   {0, 3, '.', "0.000"},      {-123456, 5, ',', "-1,23456"},
      {std::numeric_limits<int32_t>::min(), 2, '.', "-21474836.48"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IntToFixedStr(c.value, c.decimals, c.sep), c.want) << c.value << "/" << c.decimals;
}

TEST(StrToFixedFloat, ReadsLogNumbers) {
  const struct {
    const char* text;
    double want;
  } cases[] = {
      {"12.34", 12.34}, {"-0.5", -0.5}, {"7", 7.0}, {"1.2.3", 12.3}, {"", 0.0}, {" 1", -159.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToFixedFloat(c.text), c.want) << c.text;
  EXPECT_TRUE(std::isfinite(StrToFixedFloat(std::string(5000, '9'))));
}

TEST(DecimalTextToCount, RoundsTheWrittenDecimalHalfToEven) {
  const struct {
    const char* text;
    int places;
    char sep;
    std::optional<int32_t> want;
  } cases[] = {
      {"0.00015", 4, '.', 2},     {"0.00305", 4, '.', 30},    {"0.00025", 4, '.', 2},
      {"-0.00015", 4, '.', -2},   {"0.000150001", 4, '.', 2}, {"0.000149999", 4, '.', 1},
      {"0.00005", 4, '.', 0},     {"0.000051", 4, '.', 1},    {"0.000006", 4, '.', 0},
      {"1,23456", 4, ',', 12346}, {"1.23456", 4, ',', 12346}, {"+3.2", 4, '.', 32000},
      {"1.23456", 4, '.', 12346}, {"12", 0, '.', 12},         {".5", 0, '.', 0},
      {"1.5", 0, '.', 2},         {"-0", 4, '.', 0},          {"5.", 2, '.', 500},
      {"214748.3647", 4, '.', 2147483647}, {"-214748.3648", 4, '.', -2147483647 - 1}, {"+.5", 1, ',', 5},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalTextToCount(c.text, c.places, c.sep), c.want) << c.text;
}

// Only a plain decimal is a number: one sign in front, one separator, digits, and
// nothing around them. What a looser reader would make of the rest is another value.
TEST(DecimalTextToCount, RefusesAnythingButOneSignDigitsAndOneSeparator) {
  const struct {
    const char* text;
    char sep;
  } cases[] = {
      {"", '.'},      {".", '.'},      {"-", '.'},        {"abc", '.'},     {"1,5", '.'},    {"1.2.3", '.'},
      {"1.2,3", ','}, {"12.3.4", '.'}, {"0.25-", '.'},    {"1-2", '.'},     {"+-1", '.'},    {"--1", '.'},
      {" 1.5", '.'},  {"1.5 ", '.'},   {"1 000", '.'},    {"1e3", '.'},     {"1.5e-3", '.'}, {"35E-5", '.'},
      {"inf", '.'},   {"nan", '.'},    {"0x10", '.'},     {"1\t", '.'},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(IsPlainDecimal(c.text, c.sep)) << c.text;
    EXPECT_EQ(DecimalTextToCount(c.text, 4, c.sep), std::nullopt) << c.text;
  }
}

// A plain decimal whose count passes the 32-bit limits has no count, though it is
// a number: a caller can tell "too big" from "no number".
TEST(DecimalTextToCount, APlainDecimalBeyondTheIntegerLimitsHasNoCount) {
  for (const char* text : {"214748.3648", "-214748.3649", "1000000", "99999999999999999999"}) {
    EXPECT_TRUE(IsPlainDecimal(text, '.')) << text;
    EXPECT_EQ(DecimalTextToCount(text, 4, '.'), std::nullopt) << text;
  }
}

// Every half at the fifth decimal goes to the even neighbour, which binary
// floating point gets wrong for some of them.
TEST(DecimalTextToCount, EveryHalfOfTheLastPlaceGoesToTheEvenNeighbour) {
  for (int k = 0; k < 100000; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%04d5", k / 10000, k % 10000);
    EXPECT_EQ(DecimalTextToCount(text, 4, '.'), k % 2 == 0 ? k : k + 1) << text;
  }
}

TEST(RemoveCommonLines, KeepsOnlyTheLinesThatChanged) {
  using Lines = std::vector<std::string>;
  const struct {
    Lines a, b, want;
  } cases[] = {
      {{"ADR1", "CWT3000", "ENU2"}, {"ENU2", "ADR1"}, {"CWT3000"}},
      {{"IDN\"SCALE\"", "ENU2"}, {"IDN\"Scale\"", "ENU2"}, {"IDN\"SCALE\""}},
      {{"ADR1"}, {"ADR1"}, {"ADR1"}},
      {{"ADR1", "ENU2"}, {}, {"ADR1", "ENU2"}},
      {{"ADR1", "ADR1", "ENU3"}, {"ADR1"}, {"ENU3"}},
  };
  for (const auto& c : cases) {
    Lines a = c.a;
    RemoveCommonLines(a, c.b);
    EXPECT_EQ(a, c.want);
  }
}
