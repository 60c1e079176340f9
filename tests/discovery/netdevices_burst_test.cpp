// The device finder under a burst of replies, with the room it asks the system for
// and with an ordinary user's.
#include <QCoreApplication>
#include <optional>
#include <vector>

#include "tests/discovery/device_finder_fixture.h"
#include "tests/support/receive_limit.h"
#include "tests/support/udp_peer.h"

namespace {

// The replies of a large plant network come in one burst, faster than the window
// takes them. With the room the finder asks for, none is dropped; where the system
// gives it less (an ordinary user, under the kernel's own limit), or more replies
// come than that room holds, the technician is told once a search that replies
// were lost, and what mends it.
TEST_F(DeviceFinderTest, ABurstOfRepliesIsReadWholeOrTheLossIsToldOnceASearch) {
  const QString noRoom = QStringLiteral(
      "Replies were lost: more devices answered at once than this computer lets the finder hold, so some that "
      "answered are not listed. As root, raise the limit with \"sysctl -w net.core.rmem_max=2048000\" (a file in "
      "/etc/sysctl.d/ keeps it) and search again.");
  const QString fullRoom = QStringLiteral(
      "Replies were lost: more devices answered at once than the finder can hold, so some that answered are not "
      "listed. Search one subnet or address at a time.");
  struct Case {
    const char* who;
    std::optional<int> rmemMax;  // none: the room asked for, as the super-user gets it
    int replies;
    int padding;  // bytes added to each reply
    QString message;
  };
  const Case cases[] = {
      {"a thousand, with the room asked for", std::nullopt, 1000, 0, {}},
      {"a thousand, as an ordinary user", TUserReceiveLimit::kDefaultRmemMax, 1000, 0, noRoom},
      {"more than the room asked for holds", std::nullopt, 2000, 2000, fullRoom},
  };
  TUdpPeer indicators("127.0.0.1", TfrmNetworkDevices::kDiscoveryPort);
  ASSERT_TRUE(indicators.Bound());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    std::optional<TUserReceiveLimit> limit;
    if (c.rmemMax) limit.emplace(*c.rmemMax);
    prompter.Clear();
    Open();
    sockaddr_in finderAddress{};
    auto search = [&] {
      Find(QStringLiteral("127.0.0.1"));
      QByteArray probe;
      return indicators.Receive(probe, &finderAddress);
    };
    auto burst = [&] {
      for (int i = 0; i < c.replies; ++i) {
        const QByteArray reply = "<velmacor><device><class>W830</class><name>Scale " + QByteArray::number(i) +
                                 "</name><serialnumber>" + QByteArray::number(100000 + i) +
                                 "</serialnumber><tcpport>2222</tcpport></device></velmacor>" +
                                 QByteArray(c.padding, ' ');
        if (!indicators.SendTo(reply, finderAddress)) return false;
      }
      return true;
    };
    // Sends one reply more until its row is shown: every reply before it is read or lost.
    auto readAll = [&] {
      const QByteArray last = "<velmacor><device><name>Last</name></device></velmacor>";
      auto shown = [&] { return !Grid().findItems(QStringLiteral("Last"), Qt::MatchExactly).isEmpty(); };
      const bool read =
          QTest::qWaitFor([&] { return indicators.SendTo(last, finderAddress) && QTest::qWaitFor(shown, 100); }, kWaitMs);
      QCoreApplication::processEvents();  // a box posted meanwhile
      return read;
    };

    if (c.message.isEmpty()) {
      ASSERT_TRUE(search());
      ASSERT_TRUE(burst());
      ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().rowCount() >= c.replies; }, 30000)) << Grid().rowCount();
      ASSERT_TRUE(readAll());
      EXPECT_TRUE(prompter.Messages().empty());
      continue;
    }
    prompter.AnswerMessage(mrOk);
    prompter.AnswerMessage(mrOk);
    ASSERT_TRUE(search());
    ASSERT_TRUE(burst());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.Messages().empty(); }, 30000)) << Grid().rowCount();
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{c.message});
    // More lost in the same search: no second box.
    ASSERT_TRUE(burst());
    ASSERT_TRUE(readAll());
    EXPECT_LT(Grid().rowCount(), 2 * c.replies);
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{c.message});
    // A new search says it again.
    ASSERT_TRUE(search());
    ASSERT_TRUE(burst());
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.Messages().size() == 2; }, 30000)) << Grid().rowCount();
    EXPECT_EQ(prompter.Messages(), std::vector<QString>({c.message, c.message}));
  }
}

}  // namespace
