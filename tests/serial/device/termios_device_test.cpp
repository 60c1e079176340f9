/*
 * Checks how the termios device turns operating system errors from an open into the driver's
 * codes, and that a file which is not a terminal is refused as a port.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "serial/core/SerErrorCodes.h"
#include "serial/device/TermiosDevice.h"

TEST(OpenErrorCode, OperatingSystemErrorsMapOntoTheDriversCodes) {
  struct Case {
    int error;
    int code;
  } cases[] = {
      {ENOENT, SerErr::BadId},          {ENODEV, SerErr::BadId},
      {ENXIO, SerErr::BadId},           {ENOTTY, SerErr::BadId},
      {EISDIR, SerErr::BadId},
      {ENOTDIR, SerErr::PathNotFound},  {EBUSY, SerErr::AlreadyOpen},
      {EWOULDBLOCK, SerErr::AlreadyOpen}, {EACCES, SerErr::AccessDenied},
      {EPERM, SerErr::AccessDenied},    {EMFILE, SerErr::TooManyOpenFiles},
      {ENOMEM, SerErr::OutOfMemory},    {EIO, SerErr::SystemError(EIO)},
  };
  // An error without a code of its own, such as EIO, keeps its number through SystemError.
  for (const auto& c : cases) EXPECT_EQ(OpenErrorCode(c.error), c.code) << c.error;
}

TEST(TTermiosDevice, AFileThatIsNoTtyIsNoSerialPort) {
  TTermiosDevice device;
  // /dev/null opens but is no terminal, so the result is BadId, with ENOTTY kept as the system
  // error.
  EXPECT_EQ(device.Open("/dev/null"), SerErr::BadId);
  EXPECT_EQ(device.LastSystemError(), ENOTTY);
}
