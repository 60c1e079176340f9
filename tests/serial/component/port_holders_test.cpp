// Another holder of a serial device, as a technician meets one: a program that has
// it open with a plain open, a serial tool's lock file, a holder that made it
// exclusive, one that ended and left it so, and an account that may not open it at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "tests/serial/fixture/pty_pair.h"
#include "serial/component/ComSelectForm.h"
#include "serial/device/OpenRefusal.h"
#include "serial/core/SerErrorCodes.h"
#include "serial/core/SerExceptions.h"
#include "serial/device/TermiosDevice.h"
#include "tests/support/child_process.h"
#include "tests/support/unprivileged.h"

namespace {

std::string Pid(pid_t pid) { return std::to_string(pid); }

// A process other than the test: "sleep", with the device as its input when given one.
class THolder {
 public:
  explicit THolder(const std::string& device = {}) : input_(device.empty() ? -1 : ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    process_ = std::make_unique<TChildProcess>("sleep", std::vector<std::string>{"600"}, input_);
  }
  ~THolder() {
    process_.reset();
    if (input_ >= 0) ::close(input_);
  }
  bool Started() const { return process_->Started(); }
  pid_t Pid() const { return process_->Pid(); }

 private:
  int input_;
  std::unique_ptr<TChildProcess> process_;
};

// A program that holds the device (made exclusive, when asked) until it is
// killed; its input is input when given. As another account (a user number) it
// runs through setpriv, which only the super-user may do.
std::unique_ptr<TChildProcess> HoldTty(const std::string& device, bool exclusive, int input = -1,
                                       std::optional<uid_t> account = std::nullopt) {
  std::vector<std::string> arguments{device};
  if (exclusive) arguments.insert(arguments.begin(), "--exclusive");
  std::string program = SERIAL_TTY_HOLDER;
  if (account) {
    const std::string id = std::to_string(*account);
    arguments.insert(arguments.begin(), {"--reuid=" + id, "--regid=" + id, "--clear-groups", program});
    program = "setpriv";
  }
  auto holder = std::make_unique<TChildProcess>(program, arguments, input);
  EXPECT_EQ(holder->ReadLine(), "held");
  return holder;
}

// Whether the device refuses or reports an exclusive mode: only the super-user
// gets in to ask.
bool Exclusive(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == EBUSY;
  int exclusive = 0;
  const bool on = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
  ::close(fd);
  return on;
}

// The number of a process that has ended.
pid_t GonePid() {
  TChildProcess p("true", {});
  p.Wait();
  return p.Pid();
}

class HeldPort : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lockDir.isValid()); }
  std::string LockFolder() const { return lockDir.path().toStdString(); }
  std::string LockFile() const { return UucpLockPath(pty.SlavePath(), LockFolder()); }
  void WriteLock(qint64 pid) {
    QFile f(QString::fromStdString(LockFile()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(pid).rightJustified(10, ' ') + "\n");
  }
  std::string InUse(const std::string& how) { return "ie_Open - device already open: " + pty.SlavePath() + how; }

  TPtyPair pty;
  QTemporaryDir lockDir;
  TTermiosDevice device{lockDir.path().toStdString()};
};

}  // namespace

TEST_F(HeldPort, AProgramWithThePortOpenIsNamedAndThePortIsNotShared) {
  THolder holder(pty.SlavePath());
  ASSERT_TRUE(holder.Started());
  EXPECT_EQ(device.Open(pty.SlavePath()), SerErr::AlreadyOpen);
  EXPECT_EQ(InUseText(pty.SlavePath(), LockFolder()), InUse(" is in use by sleep (process " + Pid(holder.Pid()) + ")."));
  try {
    CheckOpenResult(SerErr::AlreadyOpen, pty.SlavePath(), 0, LockFolder());
    FAIL() << "no exception";
  } catch (const EAlreadyOpen& e) {
    EXPECT_EQ(e.ErrorCode(), SerErr::AlreadyOpen);
    EXPECT_EQ(e.what(), InUse(" is in use by sleep (process " + Pid(holder.Pid()) + ")."));
  }
}

TEST_F(HeldPort, ALockFileCountsWhileItsProcessLivesAndIsReplacedWhenItIsStale) {
  THolder holder;
  ASSERT_TRUE(holder.Started());
  WriteLock(holder.Pid());
  EXPECT_EQ(device.Open(pty.SlavePath()), SerErr::AlreadyOpen);
  EXPECT_EQ(InUseText(pty.SlavePath(), LockFolder()),
            InUse(" is locked by sleep (process " + Pid(holder.Pid()) + ") (" + LockFile() + ")."));

  WriteLock(GonePid());
  ASSERT_EQ(device.Open(pty.SlavePath()), SerErr::Ok);
  QFile lock(QString::fromStdString(LockFile()));
  ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
  EXPECT_EQ(lock.readAll(), QByteArray::number(::getpid()).rightJustified(10, ' ') + "\n");
  lock.close();
  // A second tool that reads the lock stays out, then may go in once the port is closed.
  TTermiosDevice other(LockFolder());
  EXPECT_EQ(other.Open(pty.SlavePath()), SerErr::AlreadyOpen);
  device.Close();
  EXPECT_FALSE(QFile::exists(lock.fileName()));
}

TEST_F(HeldPort, ALockFolderThatCannotBeWrittenNeverStopsTheOpen) {
  TTermiosDevice noFolder(LockFolder() + "/missing");
  EXPECT_EQ(noFolder.Open(pty.SlavePath()), SerErr::Ok);
}

// A program that made a pseudo-terminal (as socat does) holds both its ends: it is
// the far end of the line, not a competitor for it.
TEST_F(HeldPort, TheProgramOnTheFarEndOfAPseudoTerminalDoesNotHoldIt) {
  const auto farEnd = HoldTty(pty.SlavePath(), false, pty.MasterFd());
  EXPECT_EQ(device.Open(pty.SlavePath()), SerErr::Ok);
  device.Close();
}

// The super-user passes another holder's exclusive mode; its probe must refuse and
// leave that mode on rather than open.
TEST_F(HeldPort, AHolderThatMadeThePortExclusiveKeepsIt) {
  const auto holder = HoldTty(pty.SlavePath(), true);
  EXPECT_TRUE(IsPortAvailable(pty.SlavePath()));
  EXPECT_EQ(device.Open(pty.SlavePath()), SerErr::AlreadyOpen);
  EXPECT_TRUE(Exclusive(pty.SlavePath()));
}

// The probe's answer for an ordinary account: the test's own, or "nobody" when
// the test runs as the super-user, who would pass the mode.
std::string OrdinaryOpen(const std::string& device) {
  if (::geteuid() != 0) return RunProgram(SERIAL_OPEN_PROBE, {device}).output;
  EXPECT_EQ(::chmod(device.c_str(), 0666), 0);
  return RunProgram("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", SERIAL_OPEN_PROBE, device}).output;
}

// An ordinary account cannot look into another account's processes, so a holder
// that made the port exclusive cannot be seen, alive or ended: the port is said to
// be in use by another program, never to be left by one that ended.
TEST_F(HeldPort, AnExclusivePortWhoseHolderThisAccountCannotSeeIsInUseByAnotherProgram) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the super-user to run the holder as another account";
  ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0666), 0);
  const std::string inUse = InUse(
      " is in use by another program, possibly of another user of this computer. End that program's connection "
      "first; as root, \"fuser -v " + pty.SlavePath() + "\" names it.\n");
  constexpr uid_t kOtherAccount = 65533;
  auto holder = HoldTty(pty.SlavePath(), true, -1, kOtherAccount);
  ASSERT_TRUE(holder->Started());
  EXPECT_EQ(OrdinaryOpen(pty.SlavePath()), inUse) << "the holder lives";
  holder->Kill();
  ASSERT_TRUE(Exclusive(pty.SlavePath()));
  EXPECT_EQ(OrdinaryOpen(pty.SlavePath()), inUse) << "the holder ended, which this account cannot know";
  EXPECT_TRUE(Exclusive(pty.SlavePath()));
}

// Where every process can be seen (here a process list with none in it), a
// pseudo-terminal made exclusive by no one to be seen was left so by a program
// that ended, and the text says what frees it.
TEST_F(HeldPort, WhereEveryProcessCanBeSeenAnExclusiveModeWithoutHolderWasLeftByAProgramThatEnded) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the super-user to give up passing the mode";
  ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0666), 0);
  HoldTty(pty.SlavePath(), true)->Kill();
  QTemporaryDir noProcesses;
  ASSERT_TRUE(noProcesses.isValid());
  ASSERT_EQ(::chmod(lockDir.path().toLocal8Bit().constData(), 0755), 0);
  TUnprivileged ordinary;
  ASSERT_TRUE(ordinary.Active());
  EXPECT_EQ(InUseText(pty.SlavePath(), LockFolder(), noProcesses.path().toStdString()),
            InUse(" was left locked by a program that ended. To free it, restart the program at its far end."));
}

// The super-user clears such a mode and opens; the port is then free for everyone.
TEST_F(HeldPort, AnExclusiveModeLeftByAProgramThatEndedIsClearedByTheSuperUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the super-user to pass the mode";
  HoldTty(pty.SlavePath(), true)->Kill();
  ASSERT_TRUE(Exclusive(pty.SlavePath()));
  ASSERT_EQ(device.Open(pty.SlavePath()), SerErr::Ok);
  device.Close();
  EXPECT_FALSE(Exclusive(pty.SlavePath()));
  EXPECT_EQ(OrdinaryOpen(pty.SlavePath()), "opened\n");
}

// Each account runs the open as the technician would, through setpriv as "nobody"
// with the groups of the login.
TEST(PortAccess, AnAccountThatMayNotOpenThePortIsToldWhichPortWhyAndWhatMendsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the super-user to hand the device to another account";
  const group* dialout = ::getgrnam("dialout");
  ASSERT_NE(dialout, nullptr);
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::vector<std::string> login;  // the groups of the login, as setpriv gives them
    std::string told;
  };
  TPtyPair pty;
  const std::string path = pty.SlavePath();
  const std::string refused = "File access denied: this account may not open the serial port " + path + ". ";
  const std::string dialoutId = std::to_string(dialout->gr_gid);
  const Case cases[] = {
      {"outside the group", 0, dialout->gr_gid, 0660, {"--regid=65534", "--clear-groups"},
       refused + "Members of the group dialout may use it: add the account nobody to that group "
                 "(sudo adduser nobody dialout), then log out and log in again."},
      {"joined after logging in", 0, 65534, 0660, {"--regid=1", "--clear-groups"},
       refused + "The account nobody has joined the group nogroup that owns it since this login began: "
                 "log out and log in again."},
      {"only its owner", 0, dialout->gr_gid, 0600, {"--regid=65534", "--clear-groups"},
       refused + "Only its owner, root, may read and write it."},
      {"in the group, yet refused", 65534, dialout->gr_gid, 0060, {"--regid=65534", "--groups=" + dialoutId},
       refused + "The account nobody is in the group dialout that owns it, yet the system refuses it: "
                 "a security policy of this computer keeps it out."},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0) << c.name;
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0) << c.name;
    std::vector<std::string> arguments{"--reuid=65534"};
    arguments.insert(arguments.end(), c.login.begin(), c.login.end());
    arguments.insert(arguments.end(), {SERIAL_OPEN_PROBE, path});
    EXPECT_EQ(RunProgram("setpriv", arguments).output, c.told + "\n") << c.name;
  }
}
