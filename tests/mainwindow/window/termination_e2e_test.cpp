// The system asks a program to end with SIGTERM (a logout, `kill`), SIGHUP (its
// terminal closed) or SIGINT (Ctrl+C in that terminal): the program ends as its
// Exit ends it, its serial port closed, its lock file gone and its options kept,
// a modal dialog open or not.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <signal.h>
#include <unistd.h>

#include "mainwindow/window/runviewer.h"
#include "platform/terminationsignals.h"
#include "tests/mainwindow/fixture/viewer_fixture.h"
#include "tests/support/discovery_fakes.h"

namespace {

// How many times this process has the device open (the simulated indicator in
// it holds the far end's own side open as well).
int OpenCount(const QString& device) {
  const QString canonical = QFileInfo(device).canonicalFilePath();
  int count = 0;
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
    if (fd.symLinkTarget() == canonical) ++count;
  return count;
}

// The lock files of the lock folder that name this process.
QStringList OwnLockFiles() {
  QStringList own;
  const QDir folder(QStringLiteral("/var/lock"));
  for (const QString& name : folder.entryList({QStringLiteral("LCK..*")}, QDir::Files)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed().toLongLong() == ::getpid()) own << name;
  }
  return own;
}

struct TEnding {
  const char* name;
  int signal;
  bool modalDialogOpen;
};

class Termination : public TViewerFixture, public ::testing::WithParamInterface<TEnding> {
 protected:
  Termination() : TViewerFixture(kW830Program) {}
};

TEST_P(Termination, EndsTheProgramAsExitDoes) {
  ConnectSerial();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 2; }, kWaitMs));
  const int openWhileConnected = OpenCount(device);
  ASSERT_GE(openWhileConnected, 1);
  // The driver writes its lock file where the lock folder lets it.
  if (QFileInfo(QStringLiteral("/var/lock")).isWritable()) {
    ASSERT_FALSE(OwnLockFiles().isEmpty());
  }

  const auto ending = EndOnTerminationSignals(*window);
  bool dialogReturned = false;
  QTimer::singleShot(0, window.get(), [&] {
    if (!GetParam().modalDialogOpen) {
      ::kill(::getpid(), GetParam().signal);
      return;
    }
    prompter.AnswerDialog([&](QDialog& dialog) {
      QTimer::singleShot(0, &dialog, [&] { ::kill(::getpid(), GetParam().signal); });
      const int result = dialog.exec();
      dialogReturned = true;
      return result;
    });
    Control<QAction>(*window, "MnuOptions").trigger();
  });
  EXPECT_TRUE(RunProgramToItsEnd()) << "the program did not end";
  EXPECT_EQ(dialogReturned, GetParam().modalDialogOpen);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(OpenCount(device), openWhileConnected - 1) << "the port is still open";
  EXPECT_TRUE(OwnLockFiles().isEmpty()) << OwnLockFiles().join(QLatin1Char(' ')).toStdString();
  // The rest of the program's end: the options, the serial connection chosen
  // among them, are written back.
  window->Shutdown();
  window.reset();
  store.reset();
  const QByteArray ini = exe.Read(QStringLiteral("W830_830.ini"));
  EXPECT_TRUE(ini.contains("ConnectionType=0\r\n")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("SerialPort=" + device.toLocal8Bit() + "\r\n")) << ini.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, Termination,
                         ::testing::Values(TEnding{"Term", SIGTERM, false}, TEnding{"HangUp", SIGHUP, false},
                                           TEnding{"Interrupt", SIGINT, false},
                                           TEnding{"TermInAModalDialog", SIGTERM, true},
                                           TEnding{"HangUpInAModalDialog", SIGHUP, true},
                                           TEnding{"InterruptInAModalDialog", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ended while the device finder waits for a name server that never answers: the
// lookup ends with the program, and nothing of it is said.
class TerminationDuringALookup : public TViewerFixture {
 protected:
  TerminationDuringALookup() : TViewerFixture(kW830Program) {}

  TFakeInterfaces interfaces;
  TFakeResolver resolver;
};

TEST_F(TerminationDuringALookup, EndsTheProgramWithNoBoxOfTheLookup) {
  resolver.hold = true;
  const auto ending = EndOnTerminationSignals(*window);
  prompter.AnswerDialog([](QDialog& dialog) {
    dialog.show();
    QLineEdit& address = *dialog.findChild<QComboBox*>(QStringLiteral("CBInterfaces"))->lineEdit();
    QTest::keyClick(&address, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&address, QStringLiteral("slow.test"));
    QTimer::singleShot(0, &dialog, [] { ::kill(::getpid(), SIGTERM); });
    // Waits for the lookup until the program ends.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnFind")), Qt::LeftButton);
    return dialog.result();
  });
  QTimer::singleShot(0, window.get(), [this] { Control<QAction>(*window, "MnuDeviceFinder").trigger(); });
  EXPECT_TRUE(RunProgramToItsEnd()) << "the program did not end";
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(resolver.aborted.size(), 1);
  resolver.Release();
  QCoreApplication::processEvents();
  EXPECT_TRUE(prompter.Messages().empty());
}

}  // namespace
