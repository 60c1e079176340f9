// The device finder by keyboard alone, and with a name server that does not
// answer: a lookup under way belongs to the search that started it, and goes
// with it when Find is pressed again or the finder closes.
#include <QApplication>
#include <QTimer>

#include "tests/discovery/device_finder_fixture.h"

namespace {

class FinderByKeyboard : public DeviceFinderTest {
 protected:
  void OpenActive() {
    Open().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(finder.get()));
  }
  // Should a lookup not end, an answer after all lets the search return (and its
  // boxes fail the test) rather than wait for ever.
  FinderByKeyboard() {
    safetyNet.setSingleShot(true);
    QObject::connect(&safetyNet, &QTimer::timeout, [this] { resolver.Release(); });
  }
  void AnswerLateIfStillWaiting() { safetyNet.start(kWaitMs); }
  static QWidget* Focus() { return QApplication::focusWidget(); }
  static void Press(Qt::Key key) { QTest::keyClick(Focus(), key); }
  QString FocusName() { return Focus() ? Focus()->objectName() : QString(); }

  QTimer safetyNet;
};

TEST_F(FinderByKeyboard, EnterFindsAndEnterOnARowConnects) {
  const uint16_t tcpPort = StartIndicator(server);
  OpenActive();
  ASSERT_EQ(FocusName(), QStringLiteral("CBInterfaces")) << "the finder opens in its address box";
  QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Focus(), kLoopbackItem);
  Press(Qt::Key_Return);
  ASSERT_TRUE(WaitForRows(1));
  EXPECT_TRUE(finder->isVisible()) << "Enter in the address box did more than find";
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), QStringLiteral("BtnFind"));
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), QStringLiteral("StringGridNetDevices"));
  Press(Qt::Key_Down);
  Press(Qt::Key_Return);
  EXPECT_FALSE(finder->isVisible());
  EXPECT_EQ(finder->result(), mrOk);
  EXPECT_EQ(finder->GetSelectedIPAddress(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(finder->GetSelectedTCPPort(), QString::number(tcpPort));
}

// The grid's cells are no stops of Tab: from a row it goes on to the buttons.
TEST_F(FinderByKeyboard, TabLeavesTheRowsForTheButtons) {
  StartIndicator(server);
  OpenActive();
  QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Focus(), kLoopbackItem);
  Press(Qt::Key_Return);
  ASSERT_TRUE(WaitForRows(1));
  Grid().setFocus(Qt::TabFocusReason);
  Press(Qt::Key_Down);
  const char* stops[] = {"BtnWeb", "BtnConnect"};
  for (const char* stop : stops) {
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), QLatin1String(stop));
  }
  Press(Qt::Key_Space);
  EXPECT_FALSE(finder->isVisible());
  EXPECT_EQ(finder->result(), mrOk);
  EXPECT_EQ(finder->GetSelectedIPAddress(), QStringLiteral("127.0.0.1"));
}

// However the finder closes during a lookup that never answers, the lookup ends
// with it: no box now, and none when an answer would have come.
TEST_F(FinderByKeyboard, AFinderClosedDuringAStalledLookupLeavesNoBox) {
  struct Case {
    const char* name;
    std::function<void(TfrmNetworkDevices&)> close;
  } cases[] = {
      {"Close", [this](TfrmNetworkDevices&) { QTest::mouseClick(&Control<QPushButton>("BtnClose"), Qt::LeftButton); }},
      {"Escape", [](TfrmNetworkDevices& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
  };
  resolver.hold = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resolver.aborted.clear();
    Open();
    AnswerLateIfStillWaiting();
    QTimer::singleShot(0, finder.get(), [&] { c.close(*finder); });
    Find(QStringLiteral("slow.test"));  // returns once the lookup has ended
    EXPECT_FALSE(finder->isVisible());
    EXPECT_NE(finder->result(), mrOk);
    EXPECT_EQ(resolver.aborted.size(), 1);
    resolver.Release();
    QCoreApplication::processEvents();
    finder.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter.Prompts().empty());
  }
}

// Find pressed again while a name is looked up: the new search goes out at once,
// and nothing of the old one is sent or said.
TEST_F(FinderByKeyboard, FindPressedAgainDuringALookupEndsItAndSearchesAfresh) {
  StartIndicator(server);
  resolver.hold = true;
  Open();
  AnswerLateIfStillWaiting();
  QTimer::singleShot(0, finder.get(), [this] { Find(kLoopbackItem); });
  Find(QStringLiteral("slow.test"));
  EXPECT_EQ(resolver.aborted.size(), 1);
  ASSERT_TRUE(WaitForRows(1));
  EXPECT_EQ(RowText(0)[0], QStringLiteral("127.0.0.1"));
  resolver.Release();
  QCoreApplication::processEvents();
  EXPECT_TRUE(prompter.Prompts().empty());
  EXPECT_EQ(finder->GetFinderAddress(), kLoopbackItem);
}

}  // namespace
