// Opens serial devices as the programs do and prints "opened", or the text the
// technician would read, a line for each. The tests run it as another account,
// or, with --controlling-terminal, in a session of its own whose terminal that
// device is, as a program started from a terminal window runs.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "serial/device/OpenRefusal.h"
#include "serial/device/TermiosDevice.h"

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--controlling-terminal") == 0) {
    const int terminal = ::setsid() < 0 ? -1 : ::open(argv[2], O_RDWR);
    if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    first = 3;
  }
  if (first >= argc) return 2;
  for (int i = first; i < argc; ++i) {
    TTermiosDevice device;
    try {
      const int result = device.Open(argv[i]);
      CheckOpenResult(result, argv[i], device.LastSystemError());
      std::puts("opened");
    } catch (const std::exception& e) {
      std::puts(e.what());
    }
  }
  return 0;
}
