#pragma once
// The name a technician knows a settings line or query by, in the pages' words,
// for messages that say which setting the indicator would not take.
#include <QString>
#include <string>

// "ENU1" and "ENU?" are "Units", "LIV3,..." is "Setpoint 3"; empty when the
// command is no settings line of either indicator.
QString SettingLineName(const std::string& command);
