// The UDP socket component against plain sockets on loopback.
#include <netinet/in.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include "discovery/VelUDP.h"
#include "tests/support/discovery_fakes.h"
#include "tests/support/failing_recvfrom.h"
#include "tests/support/receive_limit.h"
#include "tests/support/udp_peer.h"

namespace {

// This is the upper bound in milliseconds for every qWaitFor below. Conditions that come true
// sooner return at once.
constexpr int kWaitMs = 10000;

// A loopback port that was free a moment ago.
uint16_t FreePort() { return TUdpPeer().Port(); }

// The message of the exception f throws, or nothing.
template <class F>
std::optional<std::string> Thrown(F&& f) {
  // Only descendants of std::exception are caught. The text is returned so that cases can compare
  // messages, and nullopt means f returned normally.
  try {
    f();
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

class VelUDPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.Bound());
    udp.SetLocalHost(QStringLiteral("127.0.0.1"));
    udp.SetRemoteHost(QStringLiteral("127.0.0.1"));
    udp.SetRemotePort(peer.Port());
  }
  // What the peer got, and from which port of ours.
  QByteArray PeerGot(uint16_t* fromPort = nullptr) {
    QByteArray data;
    sockaddr_in from{};
    // On a timeout, the marker text is returned instead of data, so a comparison fails with a
    // readable value. lastFrom keeps the component's own port so the peer can reply to it.
    if (!peer.Receive(data, &from, 2000)) return "(nothing)";
    if (fromPort) *fromPort = ntohs(from.sin_port);
    lastFrom = from;
    return data;
  }
  // Each datagram the component reports, with what ReadBuffer gives for it.
  struct Received {
    int bytes;
    QString ip;
    int port;
    QByteArray data;
  };
  void RecordDatagrams(std::vector<Received>& into) {
    // ReadBuffer treats length as in and out: it gets the room, 64 bytes here, and returns the
    // number of bytes copied. The recorded data has exactly that length, which is empty for a
    // failed read.
    udp.OnDataReceived = [&into](TVelUDP* sender, int bytes, const QString& ip, int port) {
      char buffer[64];
      int length = sizeof buffer;
      sender->ReadBuffer(buffer, length);
      into.push_back({bytes, ip, port, QByteArray(buffer, length)});
    };
  }

  // Members are destroyed in reverse order, so udp goes before resolver and peer.
  TUdpPeer peer;
  sockaddr_in lastFrom{};
  TFakeResolver resolver;
  TVelUDP udp;
};

TEST_F(VelUDPTest, SendsToTheRemoteHostAndReportsEachReplyWithItsSender) {
  int sent = 0;
  // OnDataSend must fire once for the single SendBuffer call.
  udp.OnDataSend = [&](TVelUDP*) { ++sent; };
  std::vector<Received> received;
  RecordDatagrams(received);
  udp.SendBuffer("hello");
  EXPECT_EQ(sent, 1);
  ASSERT_EQ(PeerGot(), "hello");
  // The peer replies to the component's port, which it learned from the first datagram.
  ASSERT_TRUE(peer.SendTo("first", lastFrom));
  ASSERT_TRUE(peer.SendTo("second!", lastFrom));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, kWaitMs));
  EXPECT_EQ(received[0].bytes, 5);
  EXPECT_EQ(received[0].ip, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(received[0].port, peer.Port());
  EXPECT_EQ(received[0].data, "first");
  EXPECT_EQ(received[1].data, "second!");
}

// The datagram must reach a socket bound to the loopback broadcast address.
TEST_F(VelUDPTest, SendsToTheLoopbackBroadcastAddress) {
  TUdpPeer listener("127.255.255.255");
  ASSERT_TRUE(listener.Bound());
  udp.SetRemoteHost(QStringLiteral("127.255.255.255"));
  udp.SetRemotePort(listener.Port());
  udp.SendBuffer("BlahBlah");
  QByteArray data;
  ASSERT_TRUE(listener.Receive(data));
  EXPECT_EQ(data, "BlahBlah");
}

TEST_F(VelUDPTest, ReadBufferCopiesNoMoreThanTheRoomOrTheDatagramHolds) {
  struct Case {
    int sent;
    int room;
    int reported;
    int copied;
  };
  // What is reported is capped at 2048 even when 3000 bytes are sent, and what is copied is the
  // smaller of room and reported. For example, 3000 sent into a room of 1024 reports 2048 and
  // copies 1024.
  const Case cases[] = {
      {5, 4096, 5, 5},
      {3000, 4096, 2048, 2048},
      {3000, 1024, 2048, 1024},
      {2048, 10, 2048, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sent " << c.sent << ", room " << c.room);
    int reported = -2;
    udp.OnDataReceived = [&](TVelUDP*, int bytes, const QString&, int) { reported = bytes; };
    // Each case sends first so that lastFrom holds the component's current port.
    udp.SendBuffer("x");
    ASSERT_EQ(PeerGot(), "x");
    QByteArray datagram(c.sent, '\0');
    // The repeating alphabet makes any shifted or partial copy show in the comparison.
    for (int i = 0; i < c.sent; ++i) datagram[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(peer.SendTo(datagram, lastFrom));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported != -2; }, kWaitMs));
    EXPECT_EQ(reported, c.reported);
    // The buffer is filled with '#', so the byte right after the copied length shows whether
    // ReadBuffer wrote past it.
    QByteArray buffer(4096, '#');
    int length = c.room;
    udp.ReadBuffer(buffer.data(), length);
    EXPECT_EQ(length, c.copied);
    EXPECT_EQ(buffer.left(length), datagram.left(c.copied));
    EXPECT_EQ(buffer.at(length), '#');
  }
}

TEST_F(VelUDPTest, AFailedReceiveIsReportedAsMinusOneAndTheDatagramStillComes) {
  struct Case {
    int error;
    bool reported;  // the failure reaches OnDataReceived
  };
  // A notice with nothing to read after all is no failure.
  const Case cases[] = {{ENOMEM, true}, {EAGAIN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "errno " << c.error);
    std::vector<Received> got;
    RecordDatagrams(got);
    udp.SendBuffer("x");
    ASSERT_EQ(PeerGot(), "x");
    const TFailingRecvfrom failing(ntohs(lastFrom.sin_port), c.error);
    ASSERT_TRUE(peer.SendTo("reply", lastFrom));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.empty() && got.back().bytes == 5; }, kWaitMs));
    ASSERT_EQ(got.size(), c.reported ? 2u : 1u);
    if (c.reported) {
      EXPECT_EQ(got[0].bytes, -1);
      EXPECT_EQ(got[0].ip, QStringLiteral("0.0.0.0"));
      EXPECT_EQ(got[0].port, 0);
      EXPECT_EQ(got[0].data, "");
    }
    EXPECT_EQ(got.back().ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(got.back().port, peer.Port());
    EXPECT_EQ(got.back().data, "reply");
  }
}

TEST_F(VelUDPTest, AnEmptyBufferIsInvalidUnlessTheHandlerSuppliesBytes) {
  struct Case {
    const char* name;
    bool assigned;
    bool handled;
    QByteArray supplied;
    const char* error;  // nullptr: the supplied bytes go out
  };
  // Supplied bytes are used only when the handler both sets handled and leaves the buffer
  // non-empty. Handled with an empty buffer, or bytes without handled, still throws.
  const Case cases[] = {
      {"no handler", false, false, {}, "Invalid buffer"},
      {"not handled", true, false, "abc", "Invalid buffer"},
      {"handled, still empty", true, true, {}, "Invalid buffer"},
      {"handled with bytes", true, true, "abc", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler is cleared for each case so that an earlier case's lambda cannot answer for this
    // one.
    udp.OnBufferInvalid = nullptr;
    if (c.assigned)
      udp.OnBufferInvalid = [&](bool& handled, QByteArray& buffer) {
        handled = c.handled;
        buffer = c.supplied;
      };
    const auto error = Thrown([&] { udp.SendBuffer({}); });
    if (c.error) {
      EXPECT_EQ(error, std::string(c.error));
      QByteArray none;
      EXPECT_FALSE(peer.Receive(none, nullptr, 0));
    } else {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(PeerGot(), c.supplied);
    }
  }
}

TEST_F(VelUDPTest, RemoteHostsAreDottedAddressesOrNamesLookedUpOnceMoreWhenTheHandlerSaysSo) {
  resolver.known = {{QStringLiteral("indicator.test"), 0x7F000001}};
  struct Case {
    const char* host;
    std::optional<bool> handled;  // OnInvalidHost assigned, and its answer
    int lookups;
    const char* error;  // nullptr: sent to the peer
  };
  // Numeric forms are refused without a lookup, even when a handler is assigned and says true. For
  // nowhere.test, a handler that answers true causes a second lookup, and its failure ends in the
  // same error.
  const Case cases[] = {
      {"127.0.0.1", std::nullopt, 0, nullptr},
      {"indicator.test", std::nullopt, 1, nullptr},
      {"0.0.0.0", std::nullopt, 0, "Null Remote Address"},
      // Numbers between dots are an address or none, never a name to look up.
      {"127.0.0.256", true, 0, "Invalid remote address 127.0.0.256"},
      {"0x7f.0.0.1", true, 0, "Invalid remote address 0x7f.0.0.1"},
      {"2130706433", true, 0, "Invalid remote address 2130706433"},
      {"nowhere.test", std::nullopt, 1, "Host Lookup Canceled"},
      {"nowhere.test", false, 1, "Host Lookup Canceled"},
      {"nowhere.test", true, 2, "Host Lookup Canceled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.host << " handled " << (c.handled ? int(*c.handled) : -1));
    resolver.asked.clear();
    int invalid = 0;
    udp.OnInvalidHost = nullptr;
    if (c.handled)
      udp.OnInvalidHost = [&](bool& handled) {
        ++invalid;
        handled = *c.handled;
      };
    udp.SetRemoteHost(QString::fromLatin1(c.host));
    const auto error = Thrown([&] { udp.SendBuffer("probe"); });
    EXPECT_EQ(resolver.asked.size(), c.lookups);
    // OnInvalidHost runs once, and only when it is assigned and a lookup was made and failed. In
    // the true case that means one call against two lookups, so the second failure throws without
    // asking again.
    EXPECT_EQ(invalid, c.handled && c.lookups > 0 && c.error ? 1 : 0);
    if (c.error) {
      EXPECT_EQ(error, std::string(c.error));
    } else {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(PeerGot(), "probe");
    }
  }
}

// Read as octal, as the sockets' own dotted form reads it, 127.000.000.010 would be 127.0.0.8.
TEST_F(VelUDPTest, DottedAddressesAreReadAsDecimalBothToSendFromAndToSendTo) {
  TUdpPeer named("127.0.0.10");
  ASSERT_TRUE(named.Bound());
  TUdpPeer octal("127.0.0.8", named.Port());
  ASSERT_TRUE(octal.Bound());
  udp.SetLocalHost(QStringLiteral("127.000.000.010"));
  udp.SetRemoteHost(QStringLiteral("127.000.000.010"));
  udp.SetRemotePort(named.Port());
  udp.SendBuffer("probe");
  QByteArray data;
  sockaddr_in from{};
  ASSERT_TRUE(named.Receive(data, &from));
  EXPECT_EQ(data, "probe");
  EXPECT_EQ(TUdpPeer::Dotted(from), QStringLiteral("127.0.0.10"));
  EXPECT_FALSE(octal.Receive(data, nullptr, 0));
  EXPECT_TRUE(resolver.asked.isEmpty());
}

// A burst faster than the window reads, into the room the component asks for or
// into an ordinary user's: whatever the system drops is counted, once read.
TEST(VelUDP, EveryDatagramIsReadOrCountedAsLost) {
  struct Case {
    const char* who;
    std::optional<int> rmemMax;
    bool room;
  };
  const Case cases[] = {
      {"with the room asked for", std::nullopt, true},
      {"as an ordinary user", TUserReceiveLimit::kDefaultRmemMax, false},
  };
  // A burst of 1000 datagrams of 200 bytes, sent far faster than the component reads them.
  constexpr int kSent = 1000;
  TUdpPeer sender;
  ASSERT_TRUE(sender.Bound());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    std::optional<TUserReceiveLimit> limit;
    // The limit is put in place before the component is made, so HasReceiveRoom reports the room
    // under that limit.
    if (c.rmemMax) limit.emplace(*c.rmemMax);
    TVelUDP udp;
    udp.SetLocalHost(QStringLiteral("127.0.0.1"));
    udp.SetLocalPort(FreePort());
    EXPECT_EQ(udp.HasReceiveRoom(), c.room);
    int received = 0;
    int lost = 0;
    int lossReports = 0;
    // Only positive byte counts count, so a failed read, reported as -1, is not taken for a
    // datagram.
    udp.OnDataReceived = [&](TVelUDP*, int bytes, const QString&, int) { received += bytes > 0 ? 1 : 0; };
    udp.OnDataLost = [&](TVelUDP*, int count) {
      lost = count;
      ++lossReports;
    };
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(udp.LocalPort()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < kSent; ++i) ASSERT_TRUE(sender.SendTo(QByteArray(200, 'x'), to)) << i;
    // lost is assigned rather than added up, so the count OnDataLost gives has to be a running
    // total for the sum to reach 1000.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received + lost == kSent; }, kWaitMs)) << received << " + " << lost;
    EXPECT_EQ(lost > 0, !c.room) << lost;
    EXPECT_EQ(lossReports > 0, !c.room);
  }
}

TEST_F(VelUDPTest, TheWindowKeepsWorkingWhileALookupWaitsAndASecondSendIsRefused) {
  resolver.known = {{QStringLiteral("indicator.test"), 0x7F000001}};
  resolver.hold = true;
  udp.SetRemoteHost(QStringLiteral("indicator.test"));
  std::optional<std::string> second;
  // The timer fires while the first SendBuffer waits on the held lookup, which shows the event
  // loop still runs. The second send must throw, and only then is the lookup released so the first
  // can finish.
  QTimer::singleShot(0, [&] {
    second = Thrown([&] { udp.SendBuffer("second"); });
    resolver.Release();
  });
  udp.SendBuffer("first");
  EXPECT_EQ(second, std::string("A host lookup is still in progress"));
  EXPECT_EQ(PeerGot(), "first");
  QByteArray none;
  // The refused second send must leave nothing behind for the peer.
  EXPECT_FALSE(peer.Receive(none, nullptr, 0));
}

TEST(VelUDP, DestroyedWhileALookupWaitsTheSendEndsWithoutTouchingIt) {
  TFakeResolver resolver;
  resolver.hold = true;
  auto udp = std::make_unique<TVelUDP>();
  udp->SetRemoteHost(QStringLiteral("indicator.test"));
  // The component is destroyed from a timer inside its own SendBuffer. That call must return
  // without throwing, and the resolver records the abort.
  QTimer::singleShot(0, [&] { udp.reset(); });
  EXPECT_EQ(Thrown([&] { udp->SendBuffer("probe"); }), std::nullopt);
  EXPECT_EQ(udp, nullptr);
  EXPECT_EQ(resolver.aborted, QList<int>({1}));
}

// A lookup that never answers (a slow name server) is ended: nothing is sent and
// nothing reported, the resolver stops, and the next send goes its own way.
TEST_F(VelUDPTest, AnEndedLookupSendsNothingReportsNothingAndStopsTheResolver) {
  resolver.hold = true;
  int invalid = 0;
  udp.OnInvalidHost = [&](bool& handled) {
    ++invalid;
    handled = true;
  };
  udp.SetRemoteHost(QStringLiteral("slow.test"));
  // EndLookup is called from inside the waiting SendBuffer. The send returns quietly, and a late
  // release with its events processed still neither calls OnInvalidHost nor sends anything.
  QTimer::singleShot(0, [&] { udp.EndLookup(); });
  EXPECT_EQ(Thrown([&] { udp.SendBuffer("first"); }), std::nullopt);
  EXPECT_EQ(resolver.aborted, QList<int>({1}));
  resolver.Release();
  QCoreApplication::processEvents();
  EXPECT_EQ(invalid, 0);
  QByteArray none;
  EXPECT_FALSE(peer.Receive(none, nullptr, 0));

  // After the ended lookup, a dotted host sends normally.
  udp.SetRemoteHost(QStringLiteral("127.0.0.1"));
  udp.SendBuffer("second");
  EXPECT_EQ(PeerGot(), "second");
}

TEST_F(VelUDPTest, SocketFailuresRaiseWithTheSystemsReasonAfterOnSocketError) {
  // taken holds a port, so binding the component to it fails with EADDRINUSE.
  TUdpPeer taken;
  struct Case {
    const char* name;
    std::function<void()> act;
    int code;
    std::string reason;  // the system's own text is in the locale's language
  };
  // 70000 bytes is more than a UDP datagram over IPv4 can carry, so the send fails with EMSGSIZE.
  // Reasons are checked as substrings because the system's text depends on the locale.
  const Case cases[] = {
      {"a local port in use", [&] { udp.SetLocalPort(taken.Port()); }, EADDRINUSE, std::strerror(EADDRINUSE)},
      {"a local host that is no address", [&] { udp.SetLocalHost(QStringLiteral("no-such-interface")); },
       EADDRNOTAVAIL, "Invalid local address no-such-interface"},
      {"a datagram too long to send", [&] { udp.SendBuffer(QByteArray(70000, 'x')); }, EMSGSIZE, std::strerror(EMSGSIZE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> reported;
    udp.OnSocketError = [&](TVelUDP*, int code, const QString&) { reported.push_back(code); };
    std::optional<std::string> error;
    try {
      c.act();
    } catch (const UDPSockError& e) {
      error = e.what();
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(c.reason), std::string::npos) << *error;
    // OnSocketError must have reported the code exactly once before the exception, and LastError
    // keeps that same code.
    EXPECT_EQ(reported, std::vector<int>{c.code});
    EXPECT_EQ(udp.LastError(), c.code);
  }
}

TEST_F(VelUDPTest, EachLocalPortRebindsAndTheSocketIsClosedWhenItGoes) {
  const uint16_t first = FreePort();
  const uint16_t last = FreePort();
  {
    TVelUDP own;
    own.SetLocalHost(QStringLiteral("127.0.0.1"));
    own.SetLocalPort(first);
    own.SetLocalPort(last);
    // A new peer can bind the first port, which shows that rebinding closed the first socket.
    EXPECT_TRUE(TUdpPeer("127.0.0.1", first).Bound()) << "the first socket stayed open";
    own.SetRemoteHost(QStringLiteral("127.0.0.1"));
    own.SetRemotePort(peer.Port());
    own.SendBuffer("x");
    uint16_t from = 0;
    ASSERT_EQ(PeerGot(&from), "x");
    // The datagram's source port shows the component sends from the last port it bound.
    EXPECT_EQ(from, last);
  }
  EXPECT_TRUE(TUdpPeer("127.0.0.1", last).Bound()) << "the socket outlived the component";
}

TEST_F(VelUDPTest, StatusMessagesReachOnStatusUpToTheReportLevel) {
  struct Case {
    int level;
    QStringList statuses;
  };
  // At level 1 no status reaches OnStatus, while level 2 passes the send status through.
  const Case cases[] = {{1, {}}, {2, {QStringLiteral("Sending Data")}}};
  for (const Case& c : cases) {
    QStringList statuses;
    udp.OnStatus = [&](TVelUDP*, const QString& status) { statuses << status; };
    udp.SetReportLevel(c.level);
    udp.SendBuffer("x");
    EXPECT_EQ(statuses, c.statuses) << "level " << c.level;
    // The peer is drained so the next case starts with nothing waiting.
    PeerGot();
  }
}

}  // namespace
