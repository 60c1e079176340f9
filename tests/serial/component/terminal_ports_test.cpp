// What a port typed by hand may name besides a serial port: the terminal the
// program was started from, which must never be opened as the indicator's line;
// and a port's line as the next user finds it once the program is done with it.
#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "serial/component/SerComPort.h"
#include "tests/serial/fixture/pty_pair.h"
#include "tests/support/child_process.h"
#include "tests/support/scripted_prompter.h"

namespace {

termios2 LineOf(const std::string& device) {
  termios2 line{};
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(fd, 0) << device;
  EXPECT_EQ(::ioctl(fd, TCGETS2, &line), 0);
  ::close(fd);
  return line;
}

void SetLine(const std::string& device, const termios2& line) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0) << device;
  EXPECT_EQ(::ioctl(fd, TCSETS2, &line), 0);
  ::close(fd);
}

void ExpectSameLine(const termios2& found, const termios2& left) {
  EXPECT_EQ(left.c_iflag, found.c_iflag);
  EXPECT_EQ(left.c_oflag, found.c_oflag);
  EXPECT_EQ(left.c_cflag, found.c_cflag);
  EXPECT_EQ(left.c_lflag, found.c_lflag);
  EXPECT_EQ(left.c_ispeed, found.c_ispeed);
  EXPECT_EQ(left.c_ospeed, found.c_ospeed);
  for (int i = 0; i < NCCS; ++i) EXPECT_EQ(left.c_cc[i], found.c_cc[i]) << "control character " << i;
}

}  // namespace

// The probe starts a session of its own on a pseudo-terminal, as a terminal
// window starts the shell the program is run from.
TEST(TerminalPorts, TheTerminalTheProgramWasStartedFromIsRefusedByEachOfItsNames) {
  TPtyPair terminal;
  TPtyPair other;
  const termios2 before = LineOf(terminal.SlavePath());
  const std::string refused =
      " is the terminal this program was started from, not a serial port: choose the port the indicator is "
      "connected to.\n";
  EXPECT_EQ(RunProgram(SERIAL_OPEN_PROBE, {"--controlling-terminal", terminal.SlavePath(), "/dev/tty",
                                           terminal.SlavePath(), other.SlavePath()})
                .output,
            "/dev/tty" + refused + terminal.SlavePath() + refused + "opened\n");
  ExpectSameLine(before, LineOf(terminal.SlavePath()));
}

TEST(TerminalPorts, APortsLineIsAsItWasFoundOnceThePortIsClosed) {
  TScriptedPrompter prompter;
  TPtyPair pty;
  // A line as a console leaves it: cooked, echoing, 1200 baud, 7 data bits, even parity.
  termios2 found = LineOf(pty.SlavePath());
  found.c_lflag |= ICANON | ECHO | ISIG;
  found.c_iflag |= ICRNL | IXON;
  found.c_oflag |= OPOST | ONLCR;
  found.c_cflag = (found.c_cflag & ~(CBAUD | CSIZE | PARODD | CSTOPB)) | B1200 | CS7 | PARENB;
  found.c_ispeed = found.c_ospeed = 1200;
  found.c_cc[VMIN] = 1;
  SetLine(pty.SlavePath(), found);
  found = LineOf(pty.SlavePath());

  TSerComPort port;
  port.SetDeviceName(pty.SlavePath());
  port.SetBaud(9600);
  port.SetDataBits(8);
  port.SetStopBits(2);
  port.SetOpen(true);
  ASSERT_TRUE(port.Open());
  const termios2 inUse = LineOf(pty.SlavePath());
  EXPECT_EQ(inUse.c_ospeed, 9600u);
  EXPECT_EQ(inUse.c_lflag & ICANON, 0u);
  port.SetOpen(false);
  ExpectSameLine(found, LineOf(pty.SlavePath()));
}
