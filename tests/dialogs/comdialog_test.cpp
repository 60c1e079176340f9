/*
 * Exercises the connection dialog and ConfigureIOInterface against settings in a temporary ini:
 * how stored values outside the dialog's lists fall back, which groups each model shows, how Ok
 * refuses a bad TCP port or an empty serial port, and how the serial port box lists, watches and
 * takes device paths. ConfigureIOInterface runs the dialog through a TScriptedPrompter, whose
 * queued dialog answers drive the dialog and whose queued message answers close each refusal box;
 * the tests then check the returned link and what was written back to the store. FakePorts points
 * port discovery at folders of its own for as long as it lives, so each test declares it before
 * the dialog.
 */
#include "dialogs/comdialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "link/IOIfaceSocket.h"
#include "serial/ports/ComSet.h"
#include "tests/support/accessible_names.h"
#include "tests/support/failing_readdir.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_exe_dir.h"

namespace {

// A settings store on an ini file with the given Connection section.
struct TStore {
  // Declared before store, so the temporary folder is made first and removed last, after the store
  // is gone.
  TTempExeDir exe;
  std::unique_ptr<TdatViewer> store;
  explicit TStore(const QByteArray& connection) {
    // The caller's bytes follow the section header as given, so each of its lines carries its own
    // "\r\n".
    exe.Write("W830_830.ini", "[Connection]\r\n" + connection);
    store = std::make_unique<TdatViewer>();
  }
};

}  // namespace

// Each case loads one ini into a dialog, reads every value back, then saves it; values that are
// absent or outside the lists come out as the defaults 99, 9600, 8, 1 and 0.
TEST(TFrmComDialog, StoredValuesOutsideTheListsFallBackSoundly) {
  struct Case {
    const char* name;
    QByteArray ini;
    bool tcp;
    int address;
    int baud;
    int dataBits;
    int stopBits;
    int parity;
  } cases[] = {
      {"as stored", "ConnectionType=0\r\nSerialAddress=5\r\nBaudRate=19200\r\nDataBits=7\r\nStopBits=2\r\nParityBits=2\r\n",
       false, 5, 19200, 7, 2, 2},
      {"connection type 5 is TCP", "ConnectionType=5\r\n", true, 99, 9600, 8, 1, 0},
      {"address 0 and 40 mean any", "SerialAddress=40\r\n", false, 99, 9600, 8, 1, 0},
      {"a rate the list lacks is a custom rate; unknown bits and parity",
       "BaudRate=1234\r\nDataBits=5\r\nStopBits=3\r\nParityBits=3\r\n", false, 99, 1234, 8, 1, 0},
      {"no rate at all", "BaudRate=0\r\n", false, 99, 9600, 8, 1, 0},
  };
  for (const auto& c : cases) {
    TStore s(c.ini);
    TFrmComDialog dialog;
    dialog.LoadFromSettings(*s.store);
    EXPECT_EQ(dialog.IsTcp(), c.tcp) << c.name;
    EXPECT_EQ(dialog.GetAddress(), c.address) << c.name;
    EXPECT_EQ(dialog.GetBaudRate(), c.baud) << c.name;
    EXPECT_EQ(dialog.GetDataBits(), c.dataBits) << c.name;
    EXPECT_EQ(dialog.GetStopBits(), c.stopBits) << c.name;
    EXPECT_EQ(dialog.GetParity(), c.parity) << c.name;
    dialog.SaveToSettings(*s.store);
    // The saved type is normalised: the case that stored 5 writes back 1.
    EXPECT_EQ(s.store->GetConnectionType(), c.tcp ? 1 : 0) << c.name;
    EXPECT_EQ(s.store->GetParityBits(), c.parity) << c.name;
  }
}

TEST(TFrmComDialog, AStoredPortTheListLacksIsKeptNotReplaced) {
  // /dev/ttyUSB7 is in no list here, yet it is shown as stored and not swapped for a default.
  TStore s("SerialPort=/dev/ttyUSB7\r\n");
  TFrmComDialog dialog;
  dialog.LoadFromSettings(*s.store);
  EXPECT_EQ(dialog.GetSerialPort(), QStringLiteral("/dev/ttyUSB7"));
  // A COM name maps to a tty node numbered one lower: COM3 gives /dev/ttyS2, as COM1 gives
  // /dev/ttyS0.
  dialog.SetSerialPort(QStringLiteral("COM3"));
  EXPECT_EQ(dialog.GetSerialPort(), QStringLiteral("/dev/ttyS2"));
}

TEST(TFrmComDialog, TcpHidesTheUnitAddressInTheW830BuildOnly) {
  TStore s("");
  // The same SetAddress(7) then SetTcp(true) on each model: the W830 reports 99 and hides its unit
  // address, while the W840 keeps 7 and its group stays visible.
  TFrmComDialog w830(TViewerModel::W830);
  w830.SetAddress(7);
  w830.SetTcp(true);
  EXPECT_EQ(w830.GetAddress(), 99);
  EXPECT_TRUE(w830.findChild<QGroupBox*>("GBUnitAddress")->isHidden());
  EXPECT_TRUE(w830.findChild<QGroupBox*>("GBSerial")->isHidden());
  EXPECT_FALSE(w830.findChild<QGroupBox*>("GBTcp")->isHidden());
  TFrmComDialog w840(TViewerModel::W840);
  w840.SetAddress(7);
  w840.SetTcp(true);
  EXPECT_EQ(w840.GetAddress(), 7);
  EXPECT_FALSE(w840.findChild<QGroupBox*>("GBUnitAddress")->isHidden());
}

TEST(TFrmComDialog, TheHostFieldShowsAWholeDottedAddress) {
  for (const TViewerModel model : {TViewerModel::W830, TViewerModel::W840}) {
    TStore s("");
    TFrmComDialog dialog(model);
    dialog.SetTcp(false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The field is measured after the switch to TCP, once the TCP group is laid out and shown.
    QTest::mouseClick(dialog.findChild<QRadioButton*>("RGConnectionItem1"), Qt::LeftButton);
    auto& host = *dialog.findChild<QLineEdit*>("EdtIndHostname");
    // The text, the edit's frame and its fixed inner margin of 2 pixels a side.
    const int frame = host.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &host);
    // The frame width comes from the field's own style, so the bound holds under whichever style
    // the test runs with.
    const int needed = host.fontMetrics().horizontalAdvance(QStringLiteral("192.168.100.100")) + 2 * frame + 4;
    EXPECT_GE(host.width(), needed) << static_cast<int>(model);
  }
}

TEST(TFrmComDialog, OkRefusesATcpPortOutsideOneTo65535) {
  TStore s("");
  TScriptedPrompter prompter;
  TFrmComDialog dialog;
  dialog.SetTcp(true);
  auto* port = dialog.findChild<QLineEdit*>("EdtTcpPort");
  // A port of 0, one of 65536 and one with a letter in it are each refused.
  for (const char* text : {"0", "65536", "22x"}) {
    // Each refusal raises one box, so an answer is queued before every click.
    prompter.AnswerMessage(mrOk);
    port->setText(QString::fromLatin1(text));
    dialog.findChild<QPushButton*>("BtnOk")->click();
    // The dialog stays unaccepted, and GetTcpPort throws rather than return a number for the bad
    // text.
    EXPECT_EQ(dialog.result(), 0) << text;
    EXPECT_THROW(dialog.GetTcpPort(), std::runtime_error) << text;
  }
  EXPECT_EQ(prompter.Messages().size(), 3u);
  // 65535, the top of the range, is accepted.
  port->setText(QStringLiteral("65535"));
  dialog.findChild<QPushButton*>("BtnOk")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ConfigureIOInterface, OkGivesAClosedTcpLinkAndWritesTheChoiceBack) {
  TStore s("ConnectionType=0\r\n");
  TScriptedPrompter prompter;
  // The answer sets the fields directly and returns mrOk as the result, with no dialog ever shown.
  prompter.AnswerDialog([](QDialog& dialog) {
    auto& com = dynamic_cast<TFrmComDialog&>(dialog);
    com.SetTcp(true);
    com.SetHostName(QStringLiteral("10.0.0.5"));
    com.SetTcpPort(2222);
    return static_cast<int>(mrOk);
  });
  int address = 3;
  auto link = ConfigureIOInterface(*s.store, address);
  ASSERT_NE(dynamic_cast<TIOIfaceSocket*>(link.get()), nullptr);
  // The link comes back not yet active.
  EXPECT_FALSE(link->GetActive());
  EXPECT_EQ(link->GetDescription(), QStringLiteral("10.0.0.5:2222"));
  // The caller's address is overwritten with the 99 the dialog gives under TCP.
  EXPECT_EQ(address, 99);
  EXPECT_EQ(s.store->GetConnectionType(), 1);
  EXPECT_EQ(s.store->GetTcpHostname(), QStringLiteral("10.0.0.5"));
}

TEST(ConfigureIOInterface, CancelChangesNothing) {
  TStore s("ConnectionType=0\r\nTcpPort=1111\r\n");
  TScriptedPrompter prompter;
  prompter.AnswerDialog([](QDialog& dialog) {
    // A change made in the dialog before Cancel must not reach the store.
    dynamic_cast<TFrmComDialog&>(dialog).SetTcpPort(2222);
    return static_cast<int>(mrCancel);
  });
  int address = 3;
  // Cancel yields no link and leaves both the caller's address and the stored port 1111 as they
  // were.
  EXPECT_EQ(ConfigureIOInterface(*s.store, address), nullptr);
  EXPECT_EQ(address, 3);
  EXPECT_EQ(s.store->GetTcpPort(), 1111);
}

TEST(ConfigureIOInterface, ABadStoredTcpPortDoesNotStopASerialConnect) {
  // TcpPort=0 would be refused under TCP, but the choice here is serial.
  TStore s("ConnectionType=0\r\nSerialPort=/dev/ttyS0\r\nTcpPort=0\r\n");
  TScriptedPrompter prompter;
  prompter.AnswerDialog([](QDialog& dialog) {
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    return dialog.result();
  });
  int address = 3;
  auto link = ConfigureIOInterface(*s.store, address);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetDescription(), QStringLiteral("/dev/ttyS0"));
  // Ok with serial chosen does not check the TCP port, so no box is shown and the stored 0 is left
  // as it is rather than rewritten.
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_EQ(s.store->GetConnectionType(), 0);
  EXPECT_EQ(s.store->GetTcpPort(), 0);
}

TEST(ConfigureIOInterface, TheDialogOpensWhenThePortListCannotBeRead) {
  TStore s("ConnectionType=1\r\nTcpHostname=127.0.0.1\r\nTcpPort=2222\r\n");
  TScriptedPrompter prompter;
  delete new TFrmComDialog;  // what Qt reads from disk for a first dialog is read now
  prompter.AnswerDialog([](QDialog& dialog) {
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    return dialog.result();
  });
  int address = 3;
  std::unique_ptr<TIOIface> link;
  {
    // The guard lives only for the ConfigureIOInterface call, so the dialog's port listing meets
    // EIO from its folder reads while the checks after the block run normally.
    const TFailingReaddir failing(4, EIO);
    link = ConfigureIOInterface(*s.store, address);
  }
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetDescription(), QStringLiteral("127.0.0.1:2222"));
  // The dialog still opens and takes Ok, and the failed read raises no box.
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST(TFrmComDialog, EveryFieldCarriesItsCaptionForAssistiveTechnology) {
  TFrmComDialog dialog;
  // An empty list means no field lacks a caption; the two lines after it check the exact text of
  // two captions.
  EXPECT_EQ(UncaptionedFields(dialog), QStringList());
  EXPECT_EQ(Caption(*dialog.findChild<QLineEdit*>("EdtTcpPort")), "TCP Port");
  EXPECT_EQ(Caption(*dialog.findChild<QComboBox*>("CBBaud")), "Baud Rate");
}

namespace {

namespace fs = std::filesystem;

// A computer's serial ports in folders of the test's own: the tty class, the
// device nodes and the by-id names, which the dialog lists and watches.
class FakePorts {
 public:
  // Makes the three folders, then hands SetSerialPortPlaces the address of the member places,
  // which therefore must outlive any dialog that reads it.
  FakePorts() {
    for (const char* folder : {"sys", "dev", "by-id"}) fs::create_directories(Base() / folder);
    places = {(Base() / "sys").string(), (Base() / "dev").string(), (Base() / "by-id").string()};
    SetSerialPortPlaces(&places);
  }
  // Cleared before places is destroyed, so no later dialog looks into folders that are gone.
  ~FakePorts() { SetSerialPortPlaces(nullptr); }
  fs::path Base() const { return root.path().toStdString(); }
  QString Dev(const char* node) const { return QString::fromStdString((Base() / "dev" / node).string()); }
  // A plugged port is a tty class folder with a device subfolder, an optional type file and an
  // empty node in dev; the test below shows a ttyS0 written with type "0" staying out of the list.
  void Plug(const char* node, const char* uartType = nullptr) {
    fs::create_directories(Base() / "sys" / node / "device");
    if (uartType) std::ofstream(Base() / "sys" / node / "type") << uartType << "\n";
    std::ofstream(Base() / "dev" / node) << "";
  }
  // Removes the node and the class entry, the reverse of Plug.
  void Unplug(const char* node) {
    fs::remove(Base() / "dev" / node);
    fs::remove_all(Base() / "sys" / node);
  }

  // Declared before places, whose paths lie under it.
  QTemporaryDir root;
  TSerialPortPlaces places;
};

// The box's item texts in list order, without its edit text.
QStringList Items(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

// Replaces the port box's text by typing, as a person does.
void TypePort(TFrmComDialog& dialog, const QString& text) {
  QLineEdit& edit = *dialog.findChild<QComboBox*>("CBSerialPort")->lineEdit();
  QTest::mouseClick(&edit, Qt::LeftButton);
  // Ctrl+A selects the whole edit text, so typed text replaces it; typing nothing leaves that
  // selection in place.
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&edit, text);
}

// isVisible is true only once the dialog is shown, so callers show the dialog first.
bool MissingShown(const TFrmComDialog& dialog) { return dialog.findChild<QLabel*>("lblPortMissing")->isVisible(); }

}  // namespace

TEST(TFrmComDialog, AnyDevicePathCanBeTypedAndTheAdaptersAreListedByTheirStableNames) {
  FakePorts ports;
  ports.Plug("ttyUSB0");
  ports.Plug("ttyS0", "0");  // registered, no UART behind it
  const fs::path byId = ports.Base() / "by-id" / "usb-FTDI_FT232R_USB_UART_A10K3MQ2-if00-port0";
  // A by-id name is a link to the node, here to ttyUSB0.
  fs::create_symlink(ports.Base() / "dev" / "ttyUSB0", byId);
  TStore s("ConnectionType=0\r\nSerialPort=" + ports.Dev("ttyS0").toUtf8() + "\r\n");
  TScriptedPrompter prompter;
  QTemporaryDir virtualPort;
  const QString typed = virtualPort.filePath("vport0");  // where socat puts its link
  prompter.AnswerDialog([&](QDialog& dialog) {
    auto& com = dynamic_cast<TFrmComDialog&>(dialog);
    dialog.show();
    const auto& box = *dialog.findChild<QComboBox*>("CBSerialPort");
    // The by-id name comes first, then the node it points to; ttyS0, plugged with type "0", is not
    // listed.
    EXPECT_EQ(Items(box), QStringList({QString::fromStdString(byId.string()), ports.Dev("ttyUSB0")}));
    // The stored port is shown as stored, and as missing: it is no item to pick.
    EXPECT_EQ(com.GetSerialPort(), ports.Dev("ttyS0"));
    EXPECT_TRUE(MissingShown(com));
    // The label follows the typed path: the real node hides it, the not yet existing file shows
    // it, and after the file is made, typing it again hides it.
    TypePort(com, ports.Dev("ttyUSB0"));
    EXPECT_FALSE(MissingShown(com));
    TypePort(com, typed);
    EXPECT_TRUE(MissingShown(com));
    std::ofstream(typed.toStdString()) << "";
    TypePort(com, typed);
    EXPECT_FALSE(MissingShown(com));
    QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    return dialog.result();
  });
  int address = 3;
  auto link = ConfigureIOInterface(*s.store, address);
  ASSERT_NE(link, nullptr);
  // The typed path is both the path the link opens and the one stored.
  EXPECT_EQ(link->GetDescription(), typed);
  EXPECT_EQ(s.store->GetSerialPort(), typed);
}

// The box completes nothing: a name typed short of a listed one is another device.
TEST(TFrmComDialog, ThePortIsTakenAsTypedWhenALongerNameIsListed) {
  FakePorts ports;
  ports.places.dev = "/dev";  // the list names the system's nodes; none is made there
  // A class entry with a device folder and no node, so /dev/ttyUSB10 is listed though nothing
  // exists there.
  fs::create_directories(ports.Base() / "sys" / "ttyUSB10" / "device");
  struct Case {
    const char* typed;
    const char* stored;
    const char* opened;
  } cases[] = {
      {"/dev/tty", "/dev/tty", "/dev/tty"},
      {"/dev/ttyUSB1", "/dev/ttyUSB1", "/dev/ttyUSB1"},
      {"ttyUSB1", "ttyUSB1", "/dev/ttyUSB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TStore s("ConnectionType=0\r\n");
    TScriptedPrompter prompter;
    prompter.AnswerDialog([&](QDialog& dialog) {
      dialog.show();
      // A box completes typed text only in the active window, as the technician's is.
      dialog.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
      EXPECT_EQ(Items(*dialog.findChild<QComboBox*>("CBSerialPort")), QStringList{"/dev/ttyUSB10"});
      TypePort(dynamic_cast<TFrmComDialog&>(dialog), QString::fromLatin1(c.typed));
      QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
      return dialog.result();
    });
    int address = 3;
    auto link = ConfigureIOInterface(*s.store, address);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(s.store->GetSerialPort(), QString::fromLatin1(c.stored));
    EXPECT_EQ(link->GetDescription(), QString::fromLatin1(c.opened));
    // Ok does not refuse /dev/ttyUSB1, though no such node is made.
    EXPECT_TRUE(prompter.Messages().empty());
  }
}

TEST(TFrmComDialog, OkRefusesAnEmptyPortAndKeepsTheDialogOpenInTheBox) {
  const QString told = QStringLiteral("Enter the serial port: choose one from the list or type its device path.");
  for (const char* typed : {"", "   "}) {
    SCOPED_TRACE(typed);
    TStore s("ConnectionType=0\r\nSerialPort=/dev/ttyS3\r\n");
    TScriptedPrompter prompter;
    prompter.AnswerDialog([&](QDialog& dialog) {
      dialog.show();
      auto& com = dynamic_cast<TFrmComDialog&>(dialog);
      QLineEdit& edit = *dialog.findChild<QComboBox*>("CBSerialPort")->lineEdit();
      TypePort(com, QString::fromLatin1(typed));
      // With "", nothing was typed over the Ctrl+A selection of /dev/ttyS3, so Backspace clears
      // it; with "   " the spaces already replaced it and nothing is selected.
      if (edit.hasSelectedText()) QTest::keyClick(&edit, Qt::Key_Backspace);
      prompter.AnswerMessage(mrOk);
      QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(prompter.Messages(), std::vector<QString>{told});
      // After the refusal box, the focus is back in the port box, ready for the text typed next.
      EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QComboBox*>("CBSerialPort"));
      QTest::keyClicks(&edit, QStringLiteral("ttyS1"));
      QTest::mouseClick(dialog.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
      return dialog.result();
    });
    int address = 3;
    auto link = ConfigureIOInterface(*s.store, address);
    ASSERT_NE(link, nullptr);
    // The typed text is trimmed before it is stored: "   " then "ttyS1" gives "   ttyS1", stored
    // as "ttyS1".
    EXPECT_EQ(s.store->GetSerialPort(), QString::fromLatin1(typed).trimmed() + "ttyS1");
  }
}

TEST(TFrmComDialog, WithoutAStoredPortTheAbsentFirstPortIsShownAsMissing) {
  FakePorts ports;
  ports.Plug("ttyS0", "0");
  TFrmComDialog dialog;  // opens on "COM1", which is /dev/ttyS0
  dialog.show();
  // The path shown is /dev/ttyS0, not a node in the fake dev folder.
  EXPECT_EQ(dialog.GetSerialPort(), QStringLiteral("/dev/ttyS0"));
  // The one plugged port has type "0", so the list is empty.
  EXPECT_EQ(Items(*dialog.findChild<QComboBox*>("CBSerialPort")), QStringList());
  EXPECT_TRUE(MissingShown(dialog));
}

TEST(TFrmComDialog, AnAdapterPluggedInOrOutWhileTheDialogIsOpenComesAndGoesInTheList) {
  FakePorts ports;
  ports.Plug("ttyUSB0");
  TFrmComDialog dialog;
  dialog.show();
  const auto& box = *dialog.findChild<QComboBox*>("CBSerialPort");
  ASSERT_EQ(Items(box), QStringList{ports.Dev("ttyUSB0")});
  TypePort(dialog, QStringLiteral("/dev/tty"));  // half typed: a refresh must keep it
  ports.Plug("ttyUSB1");
  // The dialog finds the new adapter by watching the folders, so the test waits for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return box.count() == 2; }, 10000));
  EXPECT_EQ(Items(box), QStringList({ports.Dev("ttyUSB0"), ports.Dev("ttyUSB1")}));
  // The half-typed text survives the refresh.
  EXPECT_EQ(dialog.GetSerialPort(), QStringLiteral("/dev/tty"));
  ports.Unplug("ttyUSB0");
  // Unplug removes both the node and its class entry, and the list shrinks to the port that is
  // left.
  ASSERT_TRUE(QTest::qWaitFor([&] { return box.count() == 1; }, 10000));
  EXPECT_EQ(Items(box), QStringList{ports.Dev("ttyUSB1")});
  EXPECT_EQ(dialog.GetSerialPort(), QStringLiteral("/dev/tty"));
}

// "Custom" asks for its rate; the answer is the rate the link opens at.
TEST(TFrmComDialog, ChoosingCustomAsksForTheRate) {
  struct Case {
    const char* name;
    QStringList typed;  // into the question, one try after another
    bool ok;
    int baud;
    const char* shown;
    std::vector<QString> boxes;
  };
  // The refusal text for a rate outside 50 to 4000000, such as the 20 below.
  const QString range = QStringLiteral("Enter a baud rate from 50 to 4000000.");
  const Case cases[] = {
      {"a rate", {"250000"}, true, 250000, "250000 baud", {}},
      {"out of range, then a rate", {"20", "31250"}, true, 31250, "31250 baud", {range}},
      {"cancelled", {"250000"}, false, 19200, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStore s("ConnectionType=0\r\nBaudRate=19200\r\n");
    TScriptedPrompter prompter;
    TFrmComDialog dialog;
    dialog.LoadFromSettings(*s.store);
    dialog.show();
    // The rate question is a second dialog that the prompter answers while the main dialog stays
    // shown.
    prompter.AnswerDialog([&](QDialog& ask) {
      ask.show();
      EXPECT_EQ(ask.windowTitle(), QStringLiteral("Custom Baud Rate"));
      EXPECT_EQ(UncaptionedFields(ask), QStringList());
      auto* edit = ask.findChild<QLineEdit*>("EdtBaudRate");
      EXPECT_EQ(edit->text(), QStringLiteral("19200"));  // opens on the rate before
      for (const QString& rate : c.typed) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, rate);
        // Every try clicks the same button; after a refused rate the question stays open for the
        // next try.
        QTest::mouseClick(ask.findChild<QPushButton*>(c.ok ? "BtnOk" : "BtnCancel"), Qt::LeftButton);
      }
      return ask.result();
    });
    // One box per try after the first: the out-of-range case has two tries and one box.
    for (int i = 1; i < c.typed.size(); ++i) prompter.AnswerMessage(mrOk);
    auto* baud = dialog.findChild<QComboBox*>("CBBaud");
    baud->setFocus();
    // Moving onto Custom raises the question before keyClick returns, so its results can be
    // checked on the next lines.
    QTest::keyClick(baud, Qt::Key_Home);  // up to the first item, "Custom"
    EXPECT_EQ(prompter.Messages(), c.boxes);
    EXPECT_EQ(dialog.GetBaudRate(), c.baud);
    // Cancel puts the box back on the rate it had, 19200, and leaves the label empty.
    EXPECT_EQ(baud->currentText(), c.ok ? QStringLiteral("Custom") : QStringLiteral("19200"));
    EXPECT_EQ(dialog.findChild<QLabel*>("lblCustomBaudRate")->text(), QString::fromLatin1(c.shown));
    dialog.SaveToSettings(*s.store);
    // The saved rate is the one the question returned, or 19200 when it was cancelled.
    EXPECT_EQ(s.store->GetBaudRate(), c.baud);
    // Every answer that was queued was used, so no dialog or box went unasked.
    EXPECT_TRUE(prompter.AllAnswersUsed());
  }
}
