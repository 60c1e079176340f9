/*
 * Tests the serial link TIOIfaceSerial and the serial choice of CreateIOInterface. FarEnd opens a
 * pseudo-terminal and hands its slave path to the link, so tests can write to the link and drop
 * its far end. Events records the link's OnRxData, OnConnect and OnDisconnect callbacks, and the
 * tests count those to check that each change is reported once. Received data and hang-ups arrive
 * asynchronously, so the tests wait for them with QTest::qWaitFor. Other cases check the
 * exceptions for ports that cannot open, COM names mapped to device paths, and modem-line settings
 * per model.
 */
#include "link/IOIfaceSerial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "link/IOIfaceConfigure.h"
#include "serial/core/SerExceptions.h"
#include "tests/support/scripted_prompter.h"

namespace {

// qWaitFor returns as soon as the condition holds, so this is only the upper bound on a wait.
constexpr int kWaitMs = 10000;

// The far end of a pseudo-terminal; the link opens its slave.
class FarEnd {
 public:
  // The master must be granted and unlocked before its slave can be opened. If any step fails, the
  // test fails here and the slave path stays empty. O_NOCTTY keeps the terminal from becoming the
  // test process's controlling terminal.
  FarEnd() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    EXPECT_TRUE(master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 &&
                ::ptsname_r(master_, name, sizeof name) == 0);
    slave_ = QString::fromLatin1(name);
  }
  ~FarEnd() { Close(); }
  const QString& Slave() const { return slave_; }
  void Write(const std::string& s) { EXPECT_EQ(::write(master_, s.data(), s.size()), ssize_t(s.size())); }
  // Safe to call twice, because the descriptor is set to -1 after closing. Closing the master
  // hangs up the slave, which the disconnect test relies on.
  void Close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  QString slave_;
};

struct Events {
  std::vector<std::string> rx;
  int connects = 0;
  int disconnects = 0;
  // Replaces the link's three callbacks with recorders that write into this object.
  void Bind(TIOIface& link) {
    link.OnRxData = [this](const std::string& data) { rx.push_back(data); };
    link.OnConnect = [this](TIOIface*) { ++connects; };
    link.OnDisconnect = [this](TIOIface*) { ++disconnects; };
  }
};

}  // namespace

TEST(TIOIfaceSerial, OpensReceivesAndClosesReportingEachChangeOnce) {
  TScriptedPrompter prompter;
  FarEnd far;
  TIOIfaceSerial link;
  Events events;
  events.Bind(link);
  link.SetComPort(far.Slave());
  link.SetBaud(9600);
  EXPECT_FALSE(link.GetActive());
  link.Open();
  EXPECT_TRUE(link.GetActive());
  EXPECT_EQ(events.connects, 1);
  far.Write("abc");
  // The data is delivered asynchronously, after Open returns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events.rx.empty(); }, kWaitMs));
  EXPECT_EQ(events.rx, std::vector<std::string>{"abc"});
  link.Close();
  EXPECT_FALSE(link.GetActive());
  EXPECT_EQ(events.disconnects, 1);
  // A deliberate Close leaves no loss message.
  EXPECT_TRUE(link.LossMessage().isEmpty());
  // Closing a link that is already closed raises no second disconnect.
  link.Close();
  EXPECT_EQ(events.disconnects, 1);
}

// The link says which port went and why; the window shows it, the link no box.
TEST(TIOIfaceSerial, AFarEndThatGoesIsOneDisconnectThatSaysThePortWentAway) {
  TScriptedPrompter prompter;
  FarEnd far;
  TIOIfaceSerial link;
  Events events;
  events.Bind(link);
  link.SetComPort(far.Slave());
  link.Open();
  // A pseudo-terminal drops what its slave has not read yet when the master goes.
  far.Write("bye");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events.rx.empty(); }, kWaitMs));
  // Closing the master hangs up the slave the link holds, which the link must notice by itself.
  far.Close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.disconnects == 1; }, kWaitMs));
  // The loss message names the slave path, so the window can say which port went away.
  EXPECT_EQ(link.LossMessage(), QStringLiteral("The serial port %1 went away (unplugged?).").arg(far.Slave()));
  EXPECT_EQ(events.rx, std::vector<std::string>{"bye"});
  EXPECT_FALSE(link.GetActive());
  link.Send("ignored");  // a link that is down sends nothing and opens nothing
  EXPECT_FALSE(link.GetActive());
  link.Close();
  EXPECT_EQ(events.disconnects, 1);
  // The loss produced no message box.
  EXPECT_TRUE(prompter.Prompts().empty());
}

// A missing path and a bare name both fail as nonexistent under /dev. A regular file, a folder and
// /dev/null exist but are not terminals, and the message says so with the path tried.
TEST(TIOIfaceSerial, APortThatCannotOpenRaisesNamingThePathTriedAndConnectsNothing) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.filePath(QStringLiteral("notes.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const std::string notes = file.fileName().toStdString();
  const std::string noDevice = " is not a serial device: choose the port the indicator is connected to.";
  struct Case {
    std::string name;
    std::string told;
  } cases[] = {
      {"/dev/no-such-serial-port", "ie_BadId - Specified comport doesn't exist: /dev/no-such-serial-port"},
      {"no-such-serial-port", "ie_BadId - Specified comport doesn't exist: /dev/no-such-serial-port"},
      // There, but no terminal: a file, a folder, a device of another kind.
      {notes, notes + noDevice},
      {folder.path().toStdString(), folder.path().toStdString() + noDevice},
      {"/dev/null", "/dev/null" + noDevice},
  };
  for (const auto& c : cases) {
    TIOIfaceSerial link;
    Events events;
    events.Bind(link);
    link.SetComPort(QString::fromStdString(c.name));
    // ADD_FAILURE marks an Open that did not throw. Any exception other than EBadId escapes and
    // fails the test.
    try {
      link.Open();
      ADD_FAILURE() << c.name << ": opened";
    } catch (const EBadId& e) {
      EXPECT_EQ(e.what(), c.told) << c.name;
    }
    EXPECT_FALSE(link.GetActive()) << c.name;
    EXPECT_EQ(events.connects, 0) << c.name;
  }
}

// The dialog refuses an empty port; should one reach the link, it is refused
// without a form that asks for another port.
TEST(TIOIfaceSerial, AnEmptyPortIsRefusedWithoutAskingForAnother) {
  TScriptedPrompter prompter;
  TIOIfaceSerial link;
  link.SetComPort(QString());
  // An empty port is refused with its own exception, ENoPortSelected, not EBadId.
  EXPECT_THROW(link.Open(), ENoPortSelected);
  EXPECT_FALSE(link.GetActive());
  EXPECT_TRUE(prompter.Prompts().empty());
}

// COMn maps to /dev/ttyS(n-1); for example COM12 gives /dev/ttyS11. COM and COM0 both give
// /dev/ttyS0, COMx is not numbered and becomes /dev/COMx, other bare names get /dev/ prepended,
// and ./ paths are kept as given.
TEST(TIOIfaceSerial, DescribesItselfByDevicePathAndTakesComNames) {
  struct Case {
    const char* name;
    const char* device;
  } cases[] = {{"COM1", "/dev/ttyS0"}, {"COM12", "/dev/ttyS11"}, {"COM", "/dev/ttyS0"}, {"COM0", "/dev/ttyS0"},
               {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"ttyUSB1", "/dev/ttyUSB1"}, {"COMx", "/dev/COMx"},
               {"./ttyS0", "./ttyS0"}};
  for (const auto& c : cases) {
    TIOIfaceSerial link;
    link.SetComPort(QString::fromLatin1(c.name));
    EXPECT_EQ(link.GetDescription(), QString::fromLatin1(c.device)) << c.name;
  }
}

TEST(TIOIfaceSerial, TheW830SetsRtsOffAndDtrOnWithTheParityAndTheW840ParityOnly) {
  TIOIfaceSerial w830(TViewerModel::W830);
  // Parity codes 0, 1 and 2 here mean none, odd and even, matching pOdd and pEven below.
  w830.SetParity(2);
  EXPECT_EQ(w830.Port().Parity(), pEven);
  EXPECT_FALSE(w830.Port().RTS());
  EXPECT_TRUE(w830.Port().DTR());
  TIOIfaceSerial w840(TViewerModel::W840);
  w840.SetParity(1);
  EXPECT_EQ(w840.Port().Parity(), pOdd);
  // Only RTS is checked for the W840.
  EXPECT_TRUE(w840.Port().RTS());
}

// A pseudo-terminal has no modem lines, yet setting the W830's RTS and DTR does not stop the port
// from opening.
TEST(TIOIfaceSerial, AW830LinkOpensOnADeviceWithoutModemLines) {
  TScriptedPrompter prompter;
  FarEnd far;
  TIOIfaceSerial link(TViewerModel::W830);
  link.SetComPort(far.Slave());
  link.SetParity(0);
  link.Open();
  EXPECT_TRUE(link.GetActive());
}

TEST(CreateIOInterface, SerialChoiceGivesAClosedSerialLinkWithThoseSettings) {
  TLinkSettings settings;
  settings.serialPort = QStringLiteral("COM2");
  settings.baudRate = 19200;
  settings.dataBits = 7;
  settings.stopBits = 2;
  settings.parity = 2;
  // The link comes back closed, with each setting applied to its port.
  auto link = CreateIOInterface(settings);
  auto* serial = dynamic_cast<TIOIfaceSerial*>(link.get());
  ASSERT_NE(serial, nullptr);
  EXPECT_FALSE(serial->GetActive());
  // COM2 maps to /dev/ttyS1, one below its number.
  EXPECT_EQ(serial->GetDescription(), QStringLiteral("/dev/ttyS1"));
  EXPECT_EQ(serial->Port().Baud(), 19200);
  EXPECT_EQ(serial->Port().DataBits(), 7);
  EXPECT_EQ(serial->Port().StopBits(), 2);
  EXPECT_EQ(serial->Port().Parity(), pEven);
  // RTS off and DTR on, as for the W830.
  EXPECT_FALSE(serial->Port().RTS());
  EXPECT_TRUE(serial->Port().DTR());
}
