// The main window against the simulated indicator over TCP on 127.0.0.1.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QAction>
#include <limits>

#include "mimic/voxMimicDisp.h"
#include "tests/mainwindow/fixture/viewer_fixture.h"

namespace {

// Finds the window's child of type T by its object name; when no such child exists, the failure is
// recorded with that name, so a renamed control shows up in the test's output.
template <class T>
T& Control(TFrmMain& window, const char* name) {
  T* control = window.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << name;
  return *control;
}

// The reply box's text as Latin-1 bytes, so the tests can search it with std::string::find for the
// ">>>" echo of a command and the reply that follows it.
std::string Memo(TFrmMain& window) {
  return Control<QPlainTextEdit>(window, "MemoRx").toPlainText().toLatin1().toStdString();
}

}  // namespace

// A window just built and never connected: the five pages stand in this order, and only Display
// and Log have their tabs shown.
TEST_F(TViewerTest, StartsDisconnectedWithTheTitleAndOnlyTheDisplayAndLogPages) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmacor W830 Viewer"));
  QTabWidget& pages = Control<QTabWidget>(*window, "PgCMain");
  const QStringList names = {"TSDisplay", "TSSettings", "TSCal", "TSLog", "TSTest"};
  const QList<bool> visible = {true, false, false, true, false};
  for (int i = 0; i < names.size(); ++i) {
    EXPECT_EQ(pages.widget(i)->objectName(), names[i]);
    EXPECT_EQ(pages.isTabVisible(i), visible[i]) << names[i].toStdString();
  }
  EXPECT_EQ(pages.currentWidget(), &Control<QWidget>(*window, "TSDisplay"));
  EXPECT_TRUE(LcdAll(true));
  // The ampersand marks the button's accelerator key, so it is part of the text compared.
  EXPECT_EQ(Control<QToolButton>(*window, "ToolButton4").text(), QStringLiteral("&Connect"));
  EXPECT_FALSE(Control<QAction>(*window, "ReadSettings1").isEnabled());
}

// Three polls are waited for so that the whole expected opening is on the wire; rfind at position
// 0 can only match at the start, so this checks that the wire begins with S98;STP;S99;ENU?;
// followed by two polls.
TEST_F(TViewerTest, ConnectingStopsStreamingReadsUnitsThenPollsTheDisplay) {
  Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 3; }, kWaitMs));
  EXPECT_EQ(Wire().rfind("S98;STP;S99;ENU?;FPL?;FPL?;", 0), 0u) << Wire();
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()); }, kWaitMs));
  // A new weight gives the indicator a new display image, so the second wait shows the polls keep
  // the LCD following it rather than showing the first image once.
  indicator.SetWeight(1234);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()); }, kWaitMs));
  EXPECT_EQ(window->StatusPanelText(2), QStringLiteral("Port: 127.0.0.1:%1").arg(port));
  EXPECT_EQ(Control<QToolButton>(*window, "ToolButton4").text(), QStringLiteral("&Disconnect"));
  // Tab 4 is TSTest, which a connection makes visible.
  EXPECT_TRUE(Control<QTabWidget>(*window, "PgCMain").isTabVisible(4));
  EXPECT_TRUE(Control<QAction>(*window, "ReadSettings1").isEnabled());
}

// OnKeyPressed takes the key's index and how long it was held: index 0 held 150 ms sends "FPL1;",
// index 3 held 2000 ms sends "FPL4,1;", the number being the index plus one and the long hold
// adding ",1".
TEST_F(TViewerTest, KeysSendTheirNumberAndALongHoldAddsOne) {
  Connect();
  auto& keys = window->DisplayMimic().Buttons();
  ASSERT_TRUE(keys.OnKeyPressed);
  keys.OnKeyPressed(&keys, 0, 150);
  keys.OnKeyPressed(&keys, 3, 2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return WireHas("FPL4,1;"); }, kWaitMs));
  EXPECT_TRUE(WireHas("FPL1;"));
  EXPECT_LT(Wire().find("FPL1;"), Wire().find("FPL4,1;"));
}

// The prompter's queued Ok answers the one message; a key pressed without a link has no other
// effect checked here.
TEST_F(TViewerTest, KeysWhileDisconnectedOnlySayTheInstrumentMustBeConnected) {
  prompter.AnswerMessage(mrOk);
  auto& keys = window->DisplayMimic().Buttons();
  keys.OnKeyPressed(&keys, 0, 150);
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("Instrument must be connected")});
}

TEST_F(TViewerTest, TestPageSendsWithAndWithoutStxEtxAndShowsTheReplies) {
  Connect();
  auto& pages = Control<QTabWidget>(*window, "PgCMain");
  auto& edit = Control<QLineEdit>(*window, "EdtSendStr");
  pages.setCurrentWidget(&Control<QWidget>(*window, "TSTest"));
  // Showing the Test page switches the poll mode to pmTest.
  EXPECT_EQ(window->PollMode(), pmTest);
  // A display poll already on the wire is answered before the page's own traffic.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Poller().Outstanding(); }, kWaitMs));
  edit.setText(QStringLiteral("ADR?"));
  Control<QPushButton>(*window, "BtnSend").click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Memo(*window).find(">>>ADR?;\n1") != std::string::npos; }, kWaitMs))
      << Memo(*window);
  // Panels 0 and 1 hold the last command sent and the reply it got, "1" for ADR? from the
  // simulated indicator.
  EXPECT_EQ(window->StatusPanelText(0), QStringLiteral("ADR?"));
  EXPECT_EQ(window->StatusPanelText(1), QStringLiteral("1"));
  EXPECT_EQ(edit.text(), QStringLiteral("ADR?"));
  Control<QCheckBox>(*window, "CbStxEtx").setChecked(true);
  QTest::keyClick(&edit, Qt::Key_Return);
  // The literal is split because a hex escape takes every hex digit after it: written as one
  // string, "\x02ADR" would read \x02AD as a single escape and lose the A. With CbStxEtx checked,
  // the command goes framed by STX and ETX and without its semicolon.
  ASSERT_TRUE(QTest::qWaitFor([&] { return WireHas("\x02" "ADR?\x03"); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Memo(*window).find(">>>ADR?\n") != std::string::npos; }, kWaitMs));
  // Clear empties the reply box.
  Control<QPushButton>(*window, "BtnClear").click();
  EXPECT_TRUE(Control<QPlainTextEdit>(*window, "MemoRx").toPlainText().isEmpty());
}

TEST_F(TViewerTest, SilentIndicatorTimesOutBlanksTheLcdAndLeavesTheWindowUsable) {
  indicator.SetFaults({.silent = true});
  // Connecting asks for the display units, which goes unanswered: the box opens
  // while that query still holds the link.
  Connect(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.Messages().empty(); }, kWaitMs));
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("Instrument Not Responding")});
  // After the time-out the LCD goes dark, and polling goes on: two more FPL? polls must still
  // reach the wire while the indicator stays silent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdAll(false); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 2; }, kWaitMs));
  EXPECT_TRUE(window->Connected());
  indicator.SetFaults({});
  // Once the indicator answers again, the same link brings back its image, with no new connect.
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()) && !LcdAll(false); }, kWaitMs));
}

TEST_F(TViewerTest, ARequestGetsItsOwnReplyWhileTheDisplayIsPolled) {
  Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 2; }, kWaitMs));
  for (int i = 0; i < 20; ++i) {
    // Twenty requests made while the display is polled must each get 1, the ADR? reply, and never
    // a display image meant for a poll.
    ASSERT_TRUE(window->Query("S99;ADR?;", false, IntegerReply, "ADR")) << i;
    EXPECT_EQ(window->FReplyValue(), 1);
  }
}

TEST_F(TViewerTest, DroppedConnectionSaysSoShowsDisconnectedAndANewConnectWorks) {
  Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 2; }, kWaitMs));
  prompter.AnswerMessage(mrOk);
  server.DropConnections();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected() && !prompter.Messages().empty(); }, kWaitMs));
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{QStringLiteral("The connection to 127.0.0.1:%1 was closed by the indicator.").arg(port)});
  // A dropped link leaves the window as it was before any connect: button text, pmNone and an
  // empty port panel.
  EXPECT_TRUE(LcdAll(true));
  EXPECT_EQ(Control<QToolButton>(*window, "ToolButton4").text(), QStringLiteral("&Connect"));
  EXPECT_EQ(window->PollMode(), pmNone);
  EXPECT_TRUE(window->StatusPanelText(2).isEmpty());
  // The log is cleared so that the polls counted next come from the new link.
  indicator.ClearLog();
  Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 2 && LcdShows(indicator.Display()); }, kWaitMs));
}

TEST_F(TViewerTest, DisconnectingThroughTheButtonStopsThePolls) {
  Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 2; }, kWaitMs));
  // Connect2Click is the Connect/Disconnect button's handler, here called while connected, so it
  // disconnects.
  window->Connect2Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected(); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Poller().Running(); }, kWaitMs));
  EXPECT_TRUE(LcdAll(true));
}

TEST_F(TViewerTest, GarbageSplitAndOverlongRepliesChangeNothingButWhatTheyShould) {
  Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()); }, kWaitMs));
  // Each step adds 111 (211, 322, 433), so every fault is tried against a display image different
  // from the one before.
  double weight = 100;
  // A reply split into pieces must still be put back together and shown.
  indicator.SetFaults({.splitBytes = true});
  indicator.SetWeight(weight += 111);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()); }, kWaitMs));

  // Stray bytes run into the reply they precede: that is no display image, and
  // the LCD keeps the last good one. An unanswered poll waits out the reply
  // time-out before the next goes, and the LCD goes dark after that same time
  // without a reply, so it may also be dark by now.
  const std::string shown = indicator.Display();
  indicator.SetFaults({.garbage = true});
  indicator.SetWeight(weight += 111);
  std::size_t polls = FplPolls();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= polls + 3; }, kWaitMs));
  EXPECT_NE(indicator.Display(), shown);
  EXPECT_TRUE(LcdShows(shown) || LcdAll(false));

  // An overlong reply line is dropped. Once faults are cleared, the link must still be up and a
  // new weight shown.
  indicator.SetFaults({.overlongLine = true});
  polls = FplPolls();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= polls + 2; }, kWaitMs));
  indicator.SetFaults({});
  indicator.SetWeight(weight += 111);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()); }, kWaitMs));
  EXPECT_TRUE(window->Connected());
}

// A display image that comes after its poll's time-out still shows the
// indicator: a lost reply must not leave every later image one behind, each
// dropped as the answer to the poll before it.
TEST_F(TViewerTest, DisplayImagesBehindLostRepliesStillShowTheIndicator) {
  Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()); }, kWaitMs));
  // Lost replies are never waited out, so every later reply comes late.
  window->ReplyLedger().lateAllowanceTicks = std::numeric_limits<int>::max();
  // Two polls go unanswered. Every reply after that may come behind its own poll's time-out, yet
  // the image for 4321 must reach the LCD.
  indicator.SetFaults({.silent = true});
  const std::size_t polls = FplPolls();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= polls + 2; }, kWaitMs));
  indicator.SetFaults({});
  indicator.SetWeight(4321);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LcdShows(indicator.Display()); }, kWaitMs));
}

TEST_F(TViewerTest, PollingSurvivesConnectingDisconnectingAndClosing) {
  for (int round = 0; round < 3; ++round) {
    Connect();
    const std::size_t polls = FplPolls();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= polls + 2; }, kWaitMs));
    // Round 1 ends by a dropped link, whose message the queued Ok answers; rounds 0 and 2 end by
    // the button.
    if (round == 1) {
      prompter.AnswerMessage(mrOk);
      server.DropConnections();
      ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.AllAnswersUsed(); }, kWaitMs));
    } else {
      window->Connect2Click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected(); }, kWaitMs));
  }
  Connect();
  const std::size_t polls = FplPolls();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= polls + 1; }, kWaitMs));
  // Closed while polling, the window must not leave the poller running on a link that is still
  // active.
  window->close();
  EXPECT_FALSE(window->Poller().Running() && window->LinkActive());
}

TEST_F(TViewerTest, TheFrontPanelKeepsItsProportionsAndTheWindowItsMinimumWidth) {
  auto& page = Control<QWidget>(*window, "TSDisplay");
  auto& fill = Control<QWidget>(*window, "pnlDispFill");
  auto proportioned = [&] {
    // The front panel's height is 65/140 of the page width, and the fill takes the rest of the
    // page: a page 280 wide gives a panel 130 high.
    const int panel = page.width() * 65 / 140;
    return page.height() >= panel && fill.height() == page.height() - panel;
  };
  window->resize(300, 900);
  // A width of 300 is below the window's minimum, so the window stays 400 wide.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == 400 && proportioned(); }, kWaitMs));
  window->resize(1200, 300);
  // At 300 high the page is too short for its panel, so the window grows taller than asked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() > 300 && proportioned(); }, kWaitMs));
}

TEST_F(TViewerTest, ALostLinkOrAClosingWindowEndsAWaitingRequestAsAFailure) {
  Connect();
  indicator.SetFaults({.silent = true});
  prompter.AnswerMessage(mrOk);
  QTimer::singleShot(50, [&] { server.DropConnections(); });
  // Query waits for its reply while events run, so the timer's drop happens inside it, and the
  // call returns false.
  EXPECT_FALSE(window->Query("S99;ADR?;", false, IntegerReply, "ADR"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected() && prompter.AllAnswersUsed(); }, kWaitMs));
  // The link's one message; the failed request shows none of its own.
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{QStringLiteral("The connection to 127.0.0.1:%1 was closed by the indicator.").arg(port)});
  prompter.Clear();
  indicator.SetFaults({});
  Connect();
  indicator.SetFaults({.silent = true});
  // The second Query is ended from within its own wait by the window closing.
  QTimer::singleShot(50, window.get(), [&] { window->close(); });
  EXPECT_FALSE(window->Query("S99;ADR?;", false, IntegerReply, "ADR"));
  EXPECT_FALSE(window->LinkActive());
  // A step whose reply came with the close goes on to wait: no tick ends that wait now.
  EXPECT_FALSE(window->DelayTicks(1));
  EXPECT_FALSE(window->Poller().Running() && window->Poller().Outstanding());
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(TViewerTest, StatusLineNamesTheInstrumentOnceItsSettingsAreKnown) {
  Connect();
  auto& model = window->WorkingData();
  model.Address = 4;
  model.SerialNumber = "A123";
  model.SoftwareVersion = "2.10";
  model.InstrumentID = "Silo 3";
  // UpdateStatusLine builds panel 2 from the working data, giving unit, serial number, version and
  // ID in that order before the port.
  window->UpdateStatusLine();
  EXPECT_EQ(window->StatusPanelText(2),
            QStringLiteral("Unit 4, SN: A123, Version 2.10, ID: Silo 3, Port: 127.0.0.1:%1").arg(port));
}
