#include "link/IOIface.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "link/IOIfaceConfigure.h"
#include "link/IOIfaceNull.h"
#include "link/IOIfaceSocket.h"

namespace {

constexpr int kWaitMs = 10000;

struct TEvents {
  std::string received;
  int connects = 0;
  int disconnects = 0;
  std::vector<QString> errors;

  void Bind(TIOIfaceSocket& link) {
    link.OnRxData = [this](const std::string& data) { received += data; };
    link.OnConnect = [this](TIOIface*) { ++connects; };
    link.OnDisconnect = [this](TIOIface*) { ++disconnects; };
    link.OnError = [this](const QString& message) { errors.push_back(message); };
  }
};

// A far end on 127.0.0.1 that keeps the socket it accepted.
struct TFarEnd {
  QTcpServer server;
  QTcpSocket* peer = nullptr;
  TFarEnd() {
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [this] { peer = server.nextPendingConnection(); });
  }
  quint16 Port() const { return server.serverPort(); }
};

// Runs what is already queued, so that an event that should not come would have.
void DrainPostedEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void Connect(TIOIfaceSocket& link, TFarEnd& far, TEvents& events) {
  events.Bind(link);
  link.SetAddress(QStringLiteral("127.0.0.1"));
  link.SetPort(far.Port());
  link.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.connects == 1 && far.peer; }, kWaitMs));
}

}  // namespace

TEST(TIOIfaceNull, NeverActiveButReportsOpenAndCloseAtOnce) {
  TIOIfaceNull link;
  int connects = 0, disconnects = 0;
  link.OnConnect = [&](TIOIface* sender) { connects += sender == &link; };
  link.OnDisconnect = [&](TIOIface* sender) { disconnects += sender == &link; };
  link.Open();
  EXPECT_EQ(connects, 1);
  EXPECT_FALSE(link.GetActive());
  link.Close();
  EXPECT_EQ(disconnects, 1);
  EXPECT_TRUE(link.GetDescription().isEmpty());
}

TEST(TIOIfaceSocket, DescribesItselfByHostOrElseAddress) {
  TIOIfaceSocket byHost;
  byHost.SetHost(QStringLiteral("plant-7"));
  byHost.SetAddress(QStringLiteral("10.0.0.9"));
  byHost.SetPort(2222);
  EXPECT_EQ(byHost.GetDescription(), QStringLiteral("plant-7:2222"));
  TIOIfaceSocket byAddress;
  byAddress.SetAddress(QStringLiteral("10.0.0.5"));
  byAddress.SetPort(2222);
  EXPECT_EQ(byAddress.GetDescription(), QStringLiteral("10.0.0.5:2222"));
}

TEST(TIOIfaceSocket, ActiveOnlyOnceTheFarEndAcceptsAndBytesPassUnchanged) {
  TFarEnd far;
  TIOIfaceSocket link;
  TEvents events;
  events.Bind(link);
  link.SetAddress(QStringLiteral("127.0.0.1"));
  link.SetPort(far.Port());
  link.Open();
  EXPECT_FALSE(link.GetActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.connects == 1 && far.peer; }, kWaitMs));
  EXPECT_TRUE(link.GetActive());

  const std::string out("S99;\x02\xB5\xFF\x03", 8);
  link.Send(out);
  QByteArray atFar;
  ASSERT_TRUE(QTest::qWaitFor([&] { atFar += far.peer->readAll(); return atFar.size() >= 8; }, kWaitMs));
  EXPECT_EQ(atFar.toStdString(), out);

  far.peer->write(QByteArray("\xE9" "123\r\n", 6));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.received.size() >= 6; }, kWaitMs));
  EXPECT_EQ(events.received, std::string("\xE9" "123\r\n", 6));
  EXPECT_TRUE(events.errors.empty());
}

// More than the connection takes at once: what the kernel does not take waits in
// the link, and a later command goes out behind it, never ahead.
TEST(TIOIfaceSocket, ACommandBehindOneTheConnectionCouldNotTakeFollowsIt) {
  TFarEnd far;
  TIOIfaceSocket link;
  TEvents events;
  Connect(link, far, events);
  std::string big(8 << 20, '\0');
  for (std::size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>('a' + k % 26);
  link.Send(big);
  // The far end takes some, so that the connection has room again while the link
  // still holds the rest.
  QByteArray atFar;
  while (atFar.size() < (1 << 20) && far.peer->waitForReadyRead(kWaitMs)) atFar += far.peer->readAll();
  link.Send("S99;");
  const std::string expected = big + "S99;";
  ASSERT_TRUE(QTest::qWaitFor([&] { atFar += far.peer->readAll(); return atFar.size() >= static_cast<qsizetype>(expected.size()); }, kWaitMs));
  EXPECT_TRUE(atFar.toStdString() == expected);
  EXPECT_TRUE(events.errors.empty());
}

// The socket does not announce new bytes while its own read signal is being
// handled; a handler that waits for the next reply there would wait forever.
TEST(TIOIfaceSocket, AHandlerWaitingInANestedLoopStillGetsTheNextBytes) {
  TFarEnd far;
  TIOIfaceSocket link;
  TEvents events;
  Connect(link, far, events);
  link.OnRxData = [&](const std::string& data) {
    events.received += data;
    if (events.received == "A") {
      far.peer->write("B");
      // A nested loop (a request waiting for its reply) keeps the socket served.
      EXPECT_TRUE(QTest::qWaitFor([&] { return events.received.size() >= 2; }, kWaitMs));
    }
  };
  far.peer->write("A");
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.received.size() >= 2; }, kWaitMs));
  EXPECT_EQ(events.received, "AB");
}

TEST(TIOIfaceSocket, FarEndClosingIsOneDisconnectAndNoError) {
  TFarEnd far;
  TIOIfaceSocket link;
  TEvents events;
  Connect(link, far, events);
  far.peer->write("12\r");
  far.peer->flush();
  far.peer->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.disconnects == 1; }, kWaitMs));
  EXPECT_FALSE(link.GetActive());
  EXPECT_EQ(link.LossMessage(), QStringLiteral("The connection to 127.0.0.1:%1 was closed by the indicator.").arg(far.Port()));
  link.Close();
  DrainPostedEvents();
  EXPECT_EQ(events.disconnects, 1);
  EXPECT_EQ(events.received, "12\r");
  EXPECT_TRUE(events.errors.empty());
}

// A far end that sends without pause: each delivery holds no more than the link
// takes in one pass of the event loop, and nothing is lost or reordered.
TEST(TIOIfaceSocket, AFloodComesInDeliveriesOfBoundedSize) {
  TFarEnd far;
  TIOIfaceSocket link;
  TEvents events;
  Connect(link, far, events);
  std::size_t largest = 0;
  link.OnRxData = [&](const std::string& data) {
    largest = std::max(largest, data.size());
    events.received += data;
  };
  std::string flood(1 << 20, '\0');
  for (std::size_t k = 0; k < flood.size(); ++k) flood[k] = static_cast<char>('0' + k % 10);
  far.peer->write(flood.data(), static_cast<qint64>(flood.size()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.received.size() >= flood.size(); }, kWaitMs));
  EXPECT_TRUE(events.received == flood);
  EXPECT_LE(largest, static_cast<std::size_t>(TIOIfaceSocket::kReadBudget));
}

// A 100 Hz stream that stalled for 15 s sends 1500 samples at once, more than one
// pass takes: every one of them comes with the time of the read that found them
// waiting, so the log spreads them evenly over the stall; the sample after them
// comes later.
TEST(TIOIfaceSocket, ABurstLongerThanOneReadSharesOneTime) {
  TFarEnd far;
  TIOIfaceSocket link;
  TEvents events;
  Connect(link, far, events);
  std::vector<TIOIface::Clock::time_point> stamps;
  link.OnRxData = [&](const std::string& data) {
    events.received += data;
    stamps.insert(stamps.end(), data.size(), link.RxTime());
  };
  std::string burst;
  for (int i = 0; i < 1500; ++i) burst += std::to_string(100000 + i) + ",2,0,0\r\n";
  ASSERT_GT(burst.size(), static_cast<std::size_t>(TIOIfaceSocket::kReadBudget));
  // Written whole before the link's loop runs again: all of it waits at the first read.
  far.peer->write(burst.data(), static_cast<qint64>(burst.size()));
  ASSERT_TRUE(far.peer->waitForBytesWritten(kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.received.size() >= burst.size(); }, kWaitMs));
  EXPECT_TRUE(events.received == burst);
  EXPECT_EQ(std::count(stamps.begin(), stamps.end(), stamps.front()), static_cast<std::ptrdiff_t>(burst.size()));

  far.peer->write("100000,2,0,0\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.received.size() > burst.size(); }, kWaitMs));
  EXPECT_GT(stamps.back(), stamps.front());
}

// A far end that greets and hangs up before the link's event loop has run once:
// the connection, the bytes and the close reach the socket in one pass, and the
// events still come in that order.
TEST(TIOIfaceSocket, EventsKeepTheOrderTheSocketSawThemIn) {
  TFarEnd far;
  TIOIfaceSocket link;
  std::string order;
  link.OnConnect = [&](TIOIface*) { order += "<connect>"; };
  link.OnRxData = [&](const std::string& data) { order += data; };
  link.OnDisconnect = [&](TIOIface*) { order += "<disconnect>"; };
  link.SetAddress(QStringLiteral("127.0.0.1"));
  link.SetPort(far.Port());
  link.Open();
  ASSERT_TRUE(far.server.waitForNewConnection(kWaitMs));
  ASSERT_NE(far.peer, nullptr);
  far.peer->write("hello\r");
  ASSERT_TRUE(far.peer->waitForBytesWritten(kWaitMs));
  far.peer->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return order.ends_with("<disconnect>"); }, kWaitMs));
  EXPECT_EQ(order, "<connect>hello\r<disconnect>");
}

TEST(TIOIfaceSocket, OwnCloseIsOneDisconnectAndANewOpenConnectsAgain) {
  TFarEnd far;
  TIOIfaceSocket link;
  TEvents events;
  Connect(link, far, events);
  link.Close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.disconnects == 1; }, kWaitMs));
  EXPECT_TRUE(link.LossMessage().isEmpty());
  far.peer = nullptr;
  link.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.connects == 2 && far.peer; }, kWaitMs));
  EXPECT_EQ(events.disconnects, 1);
}

TEST(TIOIfaceSocket, RefusedConnectionReportsAnErrorAndNeverConnects) {
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  TIOIfaceSocket link;
  TEvents events;
  events.Bind(link);
  link.SetAddress(QStringLiteral("127.0.0.1"));
  link.SetPort(closedPort);
  link.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events.errors.empty(); }, kWaitMs));
  EXPECT_TRUE(events.errors[0].contains(QStringLiteral("127.0.0.1:%1").arg(closedPort)));
  EXPECT_EQ(events.connects, 0);
  EXPECT_EQ(events.disconnects, 0);
  EXPECT_FALSE(link.GetActive());
}

TEST(TIOIfaceSocket, FreeingAConnectedLinkCallsNobodyBack) {
  TFarEnd far;
  auto link = std::make_unique<TIOIfaceSocket>();
  TEvents events;
  Connect(*link, far, events);
  far.peer->write("late\r");
  link.reset();
  DrainPostedEvents();
  EXPECT_EQ(events.disconnects, 0);
  EXPECT_TRUE(events.received.empty());
}

// Every part is decimal whatever its length: a name lookup would read "0127" as
// octal 87 and "0x7f" as hexadecimal. Numbers between dots are never a host name.
TEST(IsNumericIPv4, TellsDottedAddressesFromHostNamesAndFromTextsThatAreNeither) {
  struct Case {
    const char* text;
    const char* address;  // as the socket gets it; "" for none
    bool refused;         // written as an address that names none
  } cases[] = {{"10.0.0.5", "10.0.0.5", false},
               {"127.0.0.1", "127.0.0.1", false},
               {"192.168.001.010", "192.168.1.10", false},  // as a front panel shows it; 010 is ten
               {"010.000.000.255", "10.0.0.255", false},
               {"127.0.0.0010", "127.0.0.10", false},
               {"0127.0.0.1", "127.0.0.1", false},
               {"192.168.001.0100", "192.168.1.100", false},
               {"0000000000000000000001.2.3.4", "1.2.3.4", false},
               {"255.255.255.255", "255.255.255.255", false},
               {"plant-7", "", false},
               {"indicator.example", "", false},
               {"0x7f.example", "", false},
               {"10.0.0", "", true},
               {"300.1.1.1", "", true},
               {"1.2.3.256", "", true},
               {"1.2.3.0256", "", true},
               {"1.2.3.99999999999999999999", "", true},  // never overflows into a small number
               {"1.2.3.4.5", "", true},
               {"2130706433", "", true},  // one number: 127.0.0.1 to a name lookup
               {"0x7f.0.0.1", "", true},
               {"10.0.0.5.", "", true},
               {"", "", false},
               {"10.0.0.5x", "", false}};
  for (const auto& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(IsNumericIPv4(text), *c.address != 0) << c.text;
    EXPECT_EQ(DecimalIPv4(text).value_or(QString()), QString::fromLatin1(c.address)) << c.text;
    EXPECT_EQ(InvalidAddressMessage(text).has_value(), c.refused) << c.text;
  }
  EXPECT_EQ(InvalidAddressMessage(QStringLiteral("1.2.3.256")),
            QStringLiteral("Invalid IP address: 1.2.3.256. An IP address is four numbers from 0 to 255 with a dot "
                           "between each."));
}

// Read as octal, as a name lookup reads it, each of these would connect to another indicator.
TEST(CreateIOInterface, AZeroPaddedAddressConnectsToTheIndicatorItNames) {
  struct Case {
    const char* typed;
    const char* named;
    const char* octal;
  } cases[] = {{"127.000.000.010", "127.0.0.10", "127.0.0.8"},
               {"127.0.0.0010", "127.0.0.10", "127.0.0.8"},
               {"0127.0.0.1", "127.0.0.1", "87.0.0.1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QTcpServer named;
    ASSERT_TRUE(named.listen(QHostAddress(QString::fromLatin1(c.named)), 0));
    // 87.0.0.1 is no loopback address: had the link gone there, the connection would not come here.
    QTcpServer octal;
    const bool octalHeard = QHostAddress(QString::fromLatin1(c.octal)).isLoopback() &&
                            octal.listen(QHostAddress(QString::fromLatin1(c.octal)), named.serverPort());
    TLinkSettings settings;
    settings.tcp = true;
    settings.host = QString::fromLatin1(c.typed);
    settings.tcpPort = named.serverPort();
    auto link = CreateIOInterface(settings);
    EXPECT_EQ(link->GetDescription(), QLatin1String(c.named) + QLatin1Char(':') + QString::number(named.serverPort()));
    link->Open();
    const auto heard = [&] { return named.hasPendingConnections() || octal.hasPendingConnections(); };
    ASSERT_TRUE(QTest::qWaitFor(heard, kWaitMs));
    EXPECT_TRUE(named.hasPendingConnections());
    if (octalHeard) {
      EXPECT_FALSE(octal.hasPendingConnections());
    }
  }
}

TEST(CreateIOInterface, AnAddressThatNamesNoneIsRefusedAndNeverLookedUp) {
  TLinkSettings settings;
  settings.tcp = true;
  settings.host = QStringLiteral("192.168.1.0256");
  try {
    CreateIOInterface(settings);
    ADD_FAILURE() << "a link was made";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid IP address: 192.168.1.0256. An IP address is four numbers from 0 to 255 with a "
                           "dot between each.");
  }
}

TEST(CreateIOInterface, TcpChoiceGivesAClosedSocketLinkDescribedAsTyped) {
  TLinkSettings settings;
  settings.tcp = true;
  settings.host = QStringLiteral("10.0.0.5");
  settings.tcpPort = 2222;
  auto link = CreateIOInterface(settings);
  ASSERT_NE(dynamic_cast<TIOIfaceSocket*>(link.get()), nullptr);
  EXPECT_FALSE(link->GetActive());
  EXPECT_EQ(link->GetDescription(), QStringLiteral("10.0.0.5:2222"));
  settings.host = QStringLiteral("plant-7");
  EXPECT_EQ(CreateIOInterface(settings)->GetDescription(), QStringLiteral("plant-7:2222"));
}
