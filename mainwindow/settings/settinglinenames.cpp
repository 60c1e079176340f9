/*
 * Turns a settings command into the name shown for it by matching its first three characters
 * against a fixed table. For indexed entries, the digits after the mnemonic are appended, as in
 * "LIV3,..." giving "Setpoint 3". Commands shorter than three characters, or with an unknown
 * mnemonic, give an empty string.
 */
#include "mainwindow/settings/settinglinenames.h"

#include <cctype>
#include <string_view>

namespace {

struct TLineName {
  std::string_view mnemonic;
  const char* name;
  bool indexed = false;  // the line's index, as the indicator counts, follows the name
};

// Several mnemonics share one name (LDN and LDW are both "Direct Zero"); the lookup returns at the
// first mnemonic that matches.
constexpr TLineName kNames[] = {
    {"IDN", "Instrument ID"},
    {"ADR", "Address"},
    {"IAD", "Range", true},
    {"CWT", "Calibration Weight"},
    {"WMD", "Weighing Mode"},
    {"ENU", "Units"},
    {"ICR", "Sync Filter"},
    {"ASF", "Averaging"},
    {"LBT", "Key Lock", true},
    {"MTD", "Motion"},
    {"PFT", "Custom Print Format"},
    {"AFT", "Custom Auto Format"},
    {"PST", "Header", true},
    {"PRS", "Print Settings"},
    {"ZST", "Zero Settings"},
    {"FBT", "Function Key", true},
    {"RBT", "Remote Input", true},
    {"BUZ", "Buzzer"},
    {"ETH", "Ethernet"},
    {"BDX", "Port", true},
    {"LIV", "Setpoint", true},
    {"LIW", "Jog Settings"},
    {"MBS", "Modbus"},
    {"AOC", "Analog Output"},
    {"CLK", "Clock"},
    {"CFM", "Date and Time Format"},
    {"QAF", "Maintenance"},
    {"BRT", "Brightness"},
    {"UNT", "Secondary Units"},
    {"LDN", "Direct Zero"},
    {"LDW", "Direct Zero"},
    {"LWN", "Direct Span"},
    {"LWT", "Direct Span"},
    {"LIC", "Linearisation Point", true},
    {"WFP", "Port in Use"},
};

// The digits that follow the mnemonic (and a query's "?"): "LIV3,..." and "LIV?3" give "3".
std::string_view IndexOf(std::string_view command) {
  // Callers pass at least three characters; for exactly three, rest is empty and the index is
  // empty.
  std::string_view rest = command.substr(3);
  if (!rest.empty() && rest.front() == '?') rest.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  return rest.substr(0, digits);
}

}  // namespace

QString SettingLineName(const std::string& command) {
  if (command.size() < 3) return {};
  const std::string_view mnemonic = std::string_view(command).substr(0, 3);
  for (const TLineName& line : kNames) {
    if (line.mnemonic != mnemonic) continue;
    const QString name = QString::fromLatin1(line.name);
    // A line without an index ignores any digits: "ENU1" gives "Units".
    const std::string_view index = line.indexed ? IndexOf(command) : std::string_view();
    // An indexed line with no digits, such as "LIV?", gives the bare name "Setpoint".
    if (index.empty()) return name;
    return name + QLatin1Char(' ') + QString::fromLatin1(index.data(), static_cast<qsizetype>(index.size()));
  }
  return {};
}
