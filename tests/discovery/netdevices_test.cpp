// The device finder against the simulated indicator and plain sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <cerrno>

#include "tests/discovery/device_finder_fixture.h"
#include "tests/support/failing_recvfrom.h"
#include "tests/support/udp_peer.h"

namespace {

TEST_F(DeviceFinderTest, OpensWithItsCaptionsColumnsAndTheInterfacesThatAreUp) {
  interfaces.list = {kTestLoopback,
                     {0x0A141E28, 0xFFFFF000, true, false},   // 10.20.30.40/20
                     {0xC0A80505, 0xFFFFFF00, false, false},  // down
                     {0x7F000001, 0xFF000000, true, true}};   // flagged as the loopback
  Open();
  EXPECT_EQ(finder->windowTitle(), QStringLiteral("Network Devices"));
  // The label must also be the address box's buddy, not just sit beside it.
  EXPECT_EQ(Control<QLabel>("LabelIPAddress").text(), QStringLiteral("Interface List/IP Address/Broadcast/Hostname"));
  EXPECT_EQ(Control<QLabel>("LabelIPAddress").buddy(), &Control<QComboBox>("CBInterfaces"));
  EXPECT_EQ(Control<QGroupBox>("GrpBoxDevices").title(), QStringLiteral("Network Devices"));
  EXPECT_EQ(Control<QPushButton>("BtnFind").text(), QStringLiteral("Find Devices"));
  EXPECT_EQ(Control<QPushButton>("BtnClose").text(), QStringLiteral("Close"));
  EXPECT_EQ(Control<QPushButton>("BtnConnect").text(), QStringLiteral("Connect"));
  EXPECT_EQ(Control<QPushButton>("BtnWeb").text(), QStringLiteral("http://"));
  QStringList titles;
  for (int c = 0; c < Grid().columnCount(); ++c) titles << Grid().horizontalHeaderItem(c)->text();
  // The column order is relied on throughout these tests: RowText index 0 is the sender's address,
  // 2 the device name, 7 the TCP port and 8 the host name.
  EXPECT_EQ(titles, QStringList({"IP Address", "Device Class", "Device", "Serial Number", "Software Version",
                                 "Custom Identifier", "MAC Address", "TCP Port", "Hostname"}));
  EXPECT_EQ(Grid().rowCount(), 0);
  QComboBox& box = Control<QComboBox>("CBInterfaces");
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  EXPECT_EQ(items, QStringList({kLoopbackItem, "10.20.30.40 / 10.20.31.255"}));
  // With no row chosen yet, neither Connect nor http may be enabled.
  EXPECT_FALSE(Enabled("BtnConnect"));
  EXPECT_FALSE(Enabled("BtnWeb"));
}

TEST_F(DeviceFinderTest, EachFormOfTheAddressBoxReachesTheIndicator) {
  const uint16_t tcpPort = StartIndicator(server);
  resolver.known = {{QStringLiteral("indicator.test"), 0x7F000001}};
  Open();
  struct Case {
    QString typed;
    QStringList lookups;
  };
  const Case cases[] = {
      {kLoopbackItem, {}},                        // from the interface to its broadcast address
      {QStringLiteral("127.0.0.1"), {}},          // from the interface whose subnet holds it
      {QStringLiteral("127.255.255.255"), {}},
      {QStringLiteral("indicator.test"), {QStringLiteral("indicator.test")}},  // from any address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    resolver.asked.clear();
    Find(c.typed);
    ASSERT_TRUE(WaitForRows(1));
    // The row comes from the simulated indicator's answer. Column 5, the custom identifier, is
    // empty, and the TCP port column equals the port StartIndicator returned.
    EXPECT_EQ(RowText(0), QStringList({"127.0.0.1", "W830", "Simulated indicator", "SIM00001", "2.10", "",
                                       "02:00:00:00:08:30", QString::number(tcpPort), "sim-indicator"}));
    EXPECT_EQ(resolver.asked, c.lookups);
  }
}

// Read as octal, as the sockets' own dotted form reads it, 127.000.000.010 would be 127.0.0.8.
TEST_F(DeviceFinderTest, ADottedAddressIsReadAsDecimalAndTheRowItGivesConnectsThere) {
  TUdpPeer named("127.0.0.10", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(named.Bound());
  TUdpPeer octal("127.0.0.8", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(octal.Bound());
  Open();
  const QString typed[] = {
      QStringLiteral("127.000.000.010"),
      QStringLiteral(" 127.000.000.010 "),
      QStringLiteral("127.0.0.0010"),                       // four digits are decimal too
      QStringLiteral("0127.0.0.10"),                        // as octal: 87.0.0.10
      QStringLiteral("127.000.000.001 / 127.000.000.010"),  // an interface item written with zeros
  };
  for (const QString& t : typed) {
    SCOPED_TRACE(t.toStdString());
    Find(t);
    QByteArray probe;
    sockaddr_in finderAddress{};
    // The probe's text and its source address show that the probe went out from the loopback
    // interface to 127.0.0.10.
    ASSERT_TRUE(named.Receive(probe, &finderAddress));
    EXPECT_EQ(probe, "BlahBlah");
    EXPECT_EQ(TUdpPeer::Dotted(finderAddress), QStringLiteral("127.0.0.1"));  // from the loopback interface
    // The peer that stands for the octal reading must get nothing.
    EXPECT_FALSE(octal.Receive(probe, nullptr, 0));
    // The reply carries only a TCP port. The row takes its address from the datagram's sender, so
    // choosing it selects 127.0.0.10.
    ASSERT_TRUE(named.SendTo("<velmacor><device><tcpport>2222</tcpport></device></velmacor>", finderAddress));
    ASSERT_TRUE(WaitForRows(1));
    ClickRow(0);
    EXPECT_EQ(finder->GetSelectedIPAddress(), QStringLiteral("127.0.0.10"));
  }
  // Across every form, the resolver is never asked and no message box is shown.
  EXPECT_TRUE(resolver.asked.isEmpty());
  EXPECT_TRUE(prompter.Messages().empty());
}

// Numbers between dots that name no address are refused as the address box's
// own: nothing is sent, and nothing is looked up, where a name lookup would
// answer with some address.
TEST_F(DeviceFinderTest, ATypedAddressThatNamesNoneIsRefusedOnceAndSendsNothing) {
  TUdpPeer loopback("127.0.0.1", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(loopback.Bound());
  Open();
  // 127.0.0.0256 reads as 256, which is past the range of an octet; 2130706433 is a single number
  // with no dots; 0x7f is hex; and the broadcast half of the last item has only three parts.
  const QString typed[] = {QStringLiteral("127.0.0.0256"), QStringLiteral("2130706433"),
                           QStringLiteral("0x7f.0.0.1"), QStringLiteral("127.0.0.1 / 127.0.1")};
  for (const QString& t : typed) {
    SCOPED_TRACE(t.toStdString());
    // One OK answer is queued for each case, so each refusal shows exactly one box, and its text
    // repeats the typed string as it was.
    prompter.Clear();
    prompter.AnswerMessage(mrOk);
    Find(t);
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("Invalid Hostname/IP Address: ") + t});
    QByteArray probe;
    EXPECT_FALSE(loopback.Receive(probe, nullptr, 0));
  }
  EXPECT_TRUE(resolver.asked.isEmpty());
}

// A typed address that begins a listed item is not completed into that item: the
// probe would go to the item's whole subnet.
TEST_F(DeviceFinderTest, ATypedAddressIsTakenAsTyped) {
  // One peer listens on the typed unicast address and one on the loopback broadcast address. If
  // the typed text were completed into the listed item, the probe would go to the broadcast peer.
  TUdpPeer typed("127.0.0.1", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(typed.Bound());
  TUdpPeer listed("127.255.255.255", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(listed.Bound());
  // The window is made active so that the key presses on the address box further down reach it.
  Open().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(finder.get()));
  Find(QStringLiteral("127.0.0.1"));
  EXPECT_EQ(finder->GetFinderAddress(), QStringLiteral("127.0.0.1"));
  QByteArray probe;
  EXPECT_TRUE(typed.Receive(probe));
  EXPECT_FALSE(listed.Receive(probe, nullptr, 0));
  // The list still offers its items.
  QComboBox& box = Control<QComboBox>("CBInterfaces");
  box.setFocus();
  // Alt+Down opens the box's popup, and Return takes the highlighted item. The address then reads
  // as the loopback item, so typed text did not remove the list.
  QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box.view()->isVisible(); }, kWaitMs));
  QTest::keyClick(box.view(), Qt::Key_Return);
  EXPECT_EQ(finder->GetFinderAddress(), kLoopbackItem);
}

TEST_F(DeviceFinderTest, AHostNameThatDoesNotResolveIsReportedTwiceOverAndSendsNothing) {
  StartIndicator(server);
  Open();
  // Two answers are queued. The finder shows the invalid-host box, looks the name up once more,
  // and on the second failure shows the cancel box; resolver.asked records both lookups.
  prompter.AnswerMessage(mrOk);
  prompter.AnswerMessage(mrOk);
  Find(QStringLiteral("nowhere.test"));
  EXPECT_EQ(prompter.Messages(), std::vector<QString>({"Invalid Hostname/IP Address: nowhere.test",
                                                       "Host Lookup Canceled"}));
  EXPECT_EQ(resolver.asked, QStringList({"nowhere.test", "nowhere.test"}));
  EXPECT_EQ(Grid().rowCount(), 0);
}

// The expected senders hold two rows from this indicator and one from the second, three rows in
// all.
TEST_F(DeviceFinderTest, EveryReplyIsARowAndEachFindStartsAfresh) {
  server.SetDiscoveryAnswer(2, 30);
  StartIndicator(server);
  sim::TSimIndicator other(sim::Model::W840);
  sim::TSimServer otherServer(other);
  StartIndicator(otherServer, "127.0.0.2");
  Open();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Find(kLoopbackItem);
    // This check runs right after Find and before any reply arrives, so it can only pass if the
    // previous round's rows were cleared.
    EXPECT_EQ(Grid().rowCount(), 0) << "rows of the last find are kept";
    ASSERT_TRUE(WaitForRows(3));
    QStringList senders;
    for (int r = 0; r < Grid().rowCount(); ++r) senders << RowText(r)[0] + ' ' + RowText(r)[1];
    // Replies arrive in no fixed order, so the senders are sorted before they are compared.
    senders.sort();
    EXPECT_EQ(senders, QStringList({"127.0.0.1 W830", "127.0.0.1 W830", "127.0.0.2 W840"}));
  }
}

// SetAllowConnect(false) stands for a link that is already open: a chosen row then enables neither
// button, and both selection getters return empty strings.
TEST_F(DeviceFinderTest, ConnectAndHttpFollowTheChosenRowOnlyWhileNoLinkIsOpen) {
  const uint16_t tcpPort = StartIndicator(server);
  for (const bool allow : {true, false}) {
    SCOPED_TRACE(allow ? "no link open" : "a link open");
    Open().SetAllowConnect(allow);
    finder->SetFinderAddress(kLoopbackItem);
    QTest::mouseClick(&Control<QPushButton>("BtnFind"), Qt::LeftButton);
    ASSERT_TRUE(WaitForRows(1));
    EXPECT_FALSE(Enabled("BtnConnect")) << "before a row is chosen";
    ClickRow(0);
    EXPECT_EQ(Enabled("BtnConnect"), allow);
    EXPECT_EQ(Enabled("BtnWeb"), allow);
    EXPECT_EQ(finder->GetSelectedIPAddress(), allow ? QStringLiteral("127.0.0.1") : QString());
    EXPECT_EQ(finder->GetSelectedTCPPort(), allow ? QString::number(tcpPort) : QString());
    // A new find takes the choice away until a row is chosen again.
    QTest::mouseClick(&Control<QPushButton>("BtnFind"), Qt::LeftButton);
    EXPECT_FALSE(Enabled("BtnConnect"));
    EXPECT_FALSE(Enabled("BtnWeb"));
    EXPECT_EQ(finder->GetSelectedIPAddress(), QString());
    ASSERT_TRUE(WaitForRows(1));
    ClickRow(0);
    EXPECT_EQ(Enabled("BtnConnect"), allow);
  }
}

// http sends the row's address to the URL opener and leaves the dialog open. Connect then ends it
// with mrOk, Close with mrCancel, and either way the address box keeps the loopback item.
TEST_F(DeviceFinderTest, ConnectAndCloseEndTheDialogAndHttpOpensTheIndicatorsPage) {
  StartIndicator(server);
  struct Case {
    const char* button;
    int result;
  };
  for (const Case& c : {Case{"BtnConnect", mrOk}, Case{"BtnClose", mrCancel}}) {
    SCOPED_TRACE(c.button);
    Open().SetFinderAddress(kLoopbackItem);
    QTest::mouseClick(&Control<QPushButton>("BtnFind"), Qt::LeftButton);
    ASSERT_TRUE(WaitForRows(1));
    ClickRow(0);
    opener.opened.clear();
    QTest::mouseClick(&Control<QPushButton>("BtnWeb"), Qt::LeftButton);
    EXPECT_EQ(opener.opened, std::vector<QUrl>{QUrl(QStringLiteral("http://127.0.0.1/"))});
    EXPECT_TRUE(finder->isVisible());
    QTest::mouseClick(&Control<QPushButton>(c.button), Qt::LeftButton);
    EXPECT_FALSE(finder->isVisible());
    EXPECT_EQ(finder->result(), c.result);
    EXPECT_EQ(finder->GetFinderAddress(), kLoopbackItem);
  }
}

TEST_F(DeviceFinderTest, RepliesAreReadUpTo1024BytesAndOddOnesStillGiveTheAddress) {
  TUdpPeer responder("127.255.255.255", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(responder.Bound());
  // A well-formed reply padded with a comment to exactly n bytes.
  auto padded = [](int n) {
    // The head is 61 bytes and the tail 3. For n = 1024 that leaves 960 spaces, and the whole text
    // parses. For 1025, reading stops one byte short, so the closing '>' is lost and the comment
    // is left open. n must be at least 64.
    const QByteArray head = "<velmacor><device><name>Padded</name></device></velmacor><!--";
    const QByteArray tail = "-->";
    return head + QByteArray(n - head.size() - tail.size(), ' ') + tail;
  };
  struct Case {
    const char* name;
    QByteArray reply;
    QString deviceName;
  };
  // Each case still gives a row carrying the sender's address. The device name is empty whenever
  // the reply cannot be parsed.
  const Case cases[] = {
      {"1024 bytes: read whole", padded(1024), QStringLiteral("Padded")},
      {"1025 bytes: cut, so no longer XML", padded(1025), QString()},
      {"not XML", QByteArray("\x00\xFF<velmacor>", 12), QString()},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Find(kLoopbackItem);
    ASSERT_TRUE(responder.AnswerProbe(c.reply));
    ASSERT_TRUE(WaitForRows(1));
    EXPECT_EQ(RowText(0)[0], QStringLiteral("127.0.0.1"));
    EXPECT_EQ(RowText(0)[2], c.deviceName);
  }
}

TEST_F(DeviceFinderTest, AFailedReceiveAddsNoRow) {
  TUdpPeer responder("127.255.255.255", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(responder.Bound());
  Open();
  Find(kLoopbackItem);
  QByteArray probe;
  sockaddr_in finderAddress{};
  // The probe is read first to learn the finder's source port, which the failing read below is
  // tied to.
  ASSERT_TRUE(responder.Receive(probe, &finderAddress));
  // The first read of the reply fails; the reply is still there for the next.
  const TFailingRecvfrom failing(ntohs(finderAddress.sin_port), ENOMEM);
  ASSERT_TRUE(responder.SendTo("<velmacor><device><name>Once</name></device></velmacor>", finderAddress));
  ASSERT_TRUE(WaitForRows(1));
  EXPECT_EQ(Grid().rowCount(), 1);
  EXPECT_EQ(RowText(0)[2], QStringLiteral("Once"));
}

TEST_F(DeviceFinderTest, WithoutTheInterfaceListItSaysWhyAndStillFindsByAddress) {
  StartIndicator(server);
  // The fake interface list fails with code 97, and the box repeats that number.
  interfaces.error = 97;
  const QString box = QStringLiteral("Failed calling getifaddrs: Error 97.");
  prompter.AnswerMessage(mrOk);
  Open();
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{box});
  EXPECT_EQ(Control<QComboBox>("CBInterfaces").count(), 0);
  prompter.AnswerMessage(mrOk);
  // Find queries the interface list again and shows the same box, which takes the second queued
  // answer. The probe then goes out from any address and still reaches the indicator.
  Find(QStringLiteral("127.0.0.1"));  // looks its interface up: the same box, then from any address
  EXPECT_EQ(prompter.Messages(), std::vector<QString>({box, box}));
  ASSERT_TRUE(WaitForRows(1));
  EXPECT_EQ(RowText(0)[0], QStringLiteral("127.0.0.1"));
}

TEST_F(DeviceFinderTest, ListsTheRealInterfacesOfANamespaceWithAVethPair) {
  // With nullptr, the system's own interface list is used instead of the fake.
  SetNetInterfaces(nullptr);  // the system's list, of this test's own namespace
  ASSERT_TRUE(net.Ip({"link", "add", "vd0", "type", "veth", "peer", "name", "vd1"}));
  ASSERT_TRUE(net.Ip({"addr", "add", "10.77.1.2/24", "dev", "vd0"}));
  ASSERT_TRUE(net.Ip({"link", "set", "vd0", "up"}));
  // vd1 gets an address but is never set up, so it must appear in the raw list with up false.
  ASSERT_TRUE(net.Ip({"addr", "add", "10.77.2.2/16", "dev", "vd1"}));  // stays down
  std::vector<TNetInterface> list;
  ASSERT_EQ(NetInterfaces().Query(list), 0);
  auto has = [&](uint32_t address, uint32_t mask, bool up, bool loopback) {
    for (const auto& i : list)
      if (i.address == address && i.mask == mask && i.up == up && i.loopback == loopback) return true;
    return false;
  };
  EXPECT_TRUE(has(0x7F000001, 0xFF000000, true, true));
  EXPECT_TRUE(has(0x0A4D0102, 0xFFFFFF00, true, false));
  EXPECT_TRUE(has(0x0A4D0202, 0xFFFF0000, false, false));
  Open();
  QComboBox& box = Control<QComboBox>("CBInterfaces");
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  // The box filters the raw list: the loopback and the interface that is down give no item, and
  // the /24 mask gives the broadcast address 10.77.1.255.
  EXPECT_EQ(items, QStringList{"10.77.1.2 / 10.77.1.255"});
}

}  // namespace

namespace {

// How an indicator with an address foreign to the subnet answers: to the
// broadcast address of the network, at the finder's port.
bool BroadcastReply(const QByteArray& reply, const char* broadcast, uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, broadcast, &to.sin_addr);
  // SO_BROADCAST must be set, or the kernel refuses a send to a broadcast address. The && chain
  // skips the later steps once one of them fails, and the send counts only if every byte went out.
  const bool sent = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
                    sendto(fd, reply.constData(), static_cast<size_t>(reply.size()), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to) == reply.size();
  // The socket is closed whether or not the send worked, but only if it was opened.
  if (fd >= 0) close(fd);
  return sent;
}

// The office network as the computer has it now: one interface, 10.77.1.2/24, on
// a veth pair of the test's own namespace, listed by the system.
class OfficeNetworkTest : public DeviceFinderTest {
 protected:
  void SetUp() override {
    DeviceFinderTest::SetUp();
    SetNetInterfaces(nullptr);
    ASSERT_TRUE(net.Ip({"link", "add", "vo0", "type", "veth", "peer", "name", "vo1"}));
    ASSERT_TRUE(net.Ip({"addr", "add", "10.77.1.2/24", "dev", "vo0"}));
    ASSERT_TRUE(net.Ip({"link", "set", "vo0", "up"}));
    // Unlike the plain veth test, vo1 is set up as well, because a veth end carries traffic only
    // while its peer is up.
    ASSERT_TRUE(net.Ip({"link", "set", "vo1", "up"}));
  }
  static constexpr char kReply[] = "<velmacor><device><name>Far</name></device></velmacor>";
};

}  // namespace

TEST_F(OfficeNetworkTest, ASavedInterfaceTheComputerNoLongerHasGivesWayToTheOneItHasAndTheTechnicianIsTold) {
  TUdpPeer indicator("0.0.0.0", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(indicator.Bound());
  resolver.known = {{QStringLiteral("indicator.test"), 0x0A4D0102}};
  struct Case {
    QString saved;
    QString message;
    QString box;  // after the find
  };
  const Case cases[] = {
      {"10.1.2.3 / 10.77.1.255",
       "The interface 10.1.2.3 is not on this computer any more: searching from 10.77.1.2 instead.",
       "10.77.1.2 / 10.77.1.255"},
      {"10.1.2.3 / indicator.test",
       "The interface 10.1.2.3 is not on this computer any more: searching from every interface instead.",
       "0.0.0.0 / indicator.test"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved.toStdString());
    prompter.Clear();
    prompter.AnswerMessage(mrOk);
    finder->SetFinderAddress(c.saved);
    QTest::mouseClick(&Control<QPushButton>("BtnFind"), Qt::LeftButton);
    // One click gives exactly one notice, answered by the OK queued above, and the box is
    // rewritten before the reply arrives.
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{c.message});
    EXPECT_EQ(finder->GetFinderAddress(), c.box);
    ASSERT_TRUE(indicator.AnswerProbe(kReply));
    ASSERT_TRUE(WaitForRows(1));
    EXPECT_EQ(RowText(0)[2], QStringLiteral("Far"));
  }
}

TEST_F(OfficeNetworkTest, RepliesSentToTheBroadcastAddressArriveAsRowsToo) {
  TUdpPeer indicator("10.77.1.255", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(indicator.Bound());
  Open();
  Find(QStringLiteral("10.77.1.2 / 10.77.1.255"));
  QByteArray probe;
  sockaddr_in finderAddress{};
  ASSERT_TRUE(indicator.Receive(probe, &finderAddress));
  EXPECT_EQ(TUdpPeer::Dotted(finderAddress), QStringLiteral("10.77.1.2"));  // sent from the interface chosen
  ASSERT_TRUE(BroadcastReply(kReply, "10.77.1.255", ntohs(finderAddress.sin_port)));
  ASSERT_TRUE(WaitForRows(1));
  EXPECT_EQ(RowText(0)[2], QStringLiteral("Far"));
}
