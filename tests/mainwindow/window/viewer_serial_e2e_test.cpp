// The main window against the simulated indicator on a pseudo-terminal, connected
// through the connection dialog as a technician connects to a serial port.
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "dialogs/comdialog.h"
#include "mainwindow/settings/settingspages.h"
#include "serial/component/SerComPort.h"
#include "tests/mainwindow/fixture/viewer_fixture.h"

using TViewerSerialTest = TViewerTest;

TEST_F(TViewerSerialTest, ConnectsOverSerialPollsTheDisplayAndAnswersRequests) {
  ConnectSerial();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 3; }, kWaitMs));
  // The wire must start with this exact sequence: the stop and the units query come before the
  // display polls. On failure the whole wire is printed.
  EXPECT_EQ(Wire().rfind("S98;STP;S99;ENU?;FPL?;FPL?;", 0), 0u) << Wire();
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()); }, kWaitMs));
  // A new weight must reach the LCD as well, which shows the display is polled on and not read
  // only once.
  indicator.SetWeight(4321);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()); }, kWaitMs));
  EXPECT_EQ(window->StatusPanelText(2), QStringLiteral("Port: ") + device);
  // Ten queries in a row must each succeed with the reply 1. A failure prints the index of the
  // query that failed.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(window->Query("S99;ADR?;", false, IntegerReply, "ADR")) << i;
    EXPECT_EQ(window->FReplyValue(), 1);
  }
}

TEST_F(TViewerSerialTest, ReadSettingsFillsThePagesWithTheIndicatorsValues) {
  // Each line goes to the simulator before connecting and must be acknowledged with "0\r\n". The
  // line that fails is printed.
  for (const char* line : {"IDN\"Scale 4\"", "IAD1,9000,2,3,1,50,1", "ENU1", "PST2,\"Hello, world\"", "ICR60"})
    ASSERT_EQ(indicator.Feed(std::string(line) + ";"), "0\r\n") << line;
  ConnectSerial();
  ReadSettings();

  auto& pages = window->SettingsPages();
  EXPECT_EQ(Control<QLineEdit>(pages, "EdtID").text(), "Scale 4");
  EXPECT_EQ(Control<QLineEdit>(pages, "EdtFS1").text(), "90.00");
  EXPECT_EQ(Control<QComboBox>(pages, "CBxUnits").currentIndex(), 1);
  EXPECT_EQ(Control<QComboBox>(pages, "cbxFilter").currentText(), "60");
  // The header memo holds six lines, with the text on the second of them.
  EXPECT_EQ(Control<QPlainTextEdit>(pages, "MemoHeader").toPlainText(), "\nHello, world\n\n\n\n");
  // None of the fed lines sets the serial number, so this value comes from the simulator itself.
  EXPECT_EQ(window->WorkingData().SerialNumber, "SIM00001");
}

TEST_F(TViewerSerialTest, APulledCableSaysWhichPortWentShowsDisconnectedAndANewConnectWorks) {
  ConnectSerial();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 2; }, kWaitMs));
  // The answer is queued before the pty closes, so the box that the lost port raises is dismissed
  // with OK.
  prompter.AnswerMessage(mrOk);
  server.ClosePty();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected() && !prompter.Messages().empty(); }, kWaitMs));
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("The serial port %1 went away (unplugged?).").arg(device)});
  // All LCD segments are lit, the same state the window starts in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdAll(true); }, kWaitMs));
  EXPECT_EQ(Control<QToolButton>(*window, "ToolButton4").text(), QStringLiteral("&Connect"));
  ConnectSerial();
  // The count is taken after reconnecting, so more than two further polls show that the new link
  // is being polled.
  const std::size_t polls = FplPolls();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() > polls + 2; }, kWaitMs));
}

TEST_F(TViewerSerialTest, APortThatCannotOpenSaysWhyAndLeavesTheWindowDisconnected) {
  struct Case {
    bool held;  // another port holds the device
    const char* message;
  } cases[] = {{false, "ie_BadId - Specified comport doesn't exist: %1"},
               {true, "ie_Open - device already open: %1 is locked by test_mainwindow (process %2)."}};
  for (const auto& c : cases) {
    // The holder lives until the end of the iteration, so in the held case the device stays locked
    // while the window tries it.
    TSerComPort holder;
    device = QString::fromStdString(server.OpenPty());
    if (c.held) {
      holder.SetDeviceName(device.toStdString());
      holder.SetOpen(true);
    } else {
      device = QStringLiteral("/dev/no-such-serial-port");
    }
    prompter.Clear();
    // The dialog is answered with serial instead of TCP and with the case's port, then confirmed
    // with OK.
    prompter.AnswerDialog([this](QDialog& dialog) {
      auto& com = dynamic_cast<TFrmComDialog&>(dialog);
      com.SetTcp(false);
      com.SetSerialPort(device);
      return static_cast<int>(mrOk);
    });
    prompter.AnswerMessage(mrOk);
    window->findChild<QToolButton*>(QStringLiteral("ToolButton4"))->click();
    // The locked message names the process that holds the port, which is this test, so its PID
    // fills the second argument.
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{c.held ? QString::fromLatin1(c.message).arg(device).arg(::getpid()) : QString::fromLatin1(c.message).arg(device)});
    EXPECT_FALSE(window->Connected());
  }
}
