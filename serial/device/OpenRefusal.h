#pragma once
// What a technician is told when a serial device cannot be opened because this
// account may not use it, or because another program has it: which device, why,
// and what mends it on this system.
#include <string>

#include "serial/device/PortHolders.h"

// For a refusal of access: the group that owns the device, whether the account is
// in it, and whether this login began before it joined.
std::string AccessDeniedText(const std::string& device);
// For a device in use: the process that has it open or locked, where the system
// tells it; with none to tell, a program of another account, or one that ended
// and left a pseudo-terminal exclusive where every process can be seen.
std::string InUseText(const std::string& device, const std::string& lockFolder = kUucpLockFolder,
                      const std::string& procRoot = "/proc");
// For a path that names no serial device: the terminal this program was started
// from, or a file or device that is no terminal.
std::string NotAPortText(const std::string& device);

// Raises the exception of an open that failed with code (and the system's error
// number the device recorded): for access denied, for a device in use and for a
// path that is no serial port with the texts above, for every other code as the
// driver's table says, naming the device. Returns for a code of 0 or above.
void CheckOpenResult(int code, const std::string& device, int systemError,
                     const std::string& lockFolder = kUucpLockFolder);
