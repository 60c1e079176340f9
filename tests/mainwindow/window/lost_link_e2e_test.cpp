// A link that goes by itself, in either program against its simulated indicator:
// whatever the window was doing, the technician gets one message naming the
// link, the disconnected panel and the page in use. A connect that fails leaves the
// panel lit, and a connect's first box comes with the link named on the status line.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QToolButton>
#include <functional>

#include "dialogs/comdialog.h"
#include "mainwindow/settings/settingspages.h"
#include "tests/mainwindow/fixture/viewer_fixture.h"

namespace {

class LostLinkTest : public TViewerFixture, public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  LostLinkTest() : TViewerFixture(*GetParam()) {}

  QString ClosedByTheIndicator() const {
    return QStringLiteral("The connection to 127.0.0.1:%1 was closed by the indicator.").arg(port);
  }
  QWidget* CurrentPage() { return Control<QTabWidget>(*window, "PgCMain").currentWidget(); }
  // The transfer dialog runs until the indicator has taken a few of its commands,
  // then the indicator closes the connection; the one message is answered.
  void DropDuringTheTransfer() {
    prompter.AnswerDialog([this](QDialog& dialog) {
      dialog.show();
      EXPECT_TRUE(QTest::qWaitFor([&] { return SentCommands().size() >= 3; }, kWaitMs));
      server.DropConnections();
      EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kWaitMs));
      return dialog.result();
    });
    prompter.AnswerMessage(mrOk);  // the lost link's
  }
};

TEST_P(LostLinkTest, ALinkLostMidwayIsOneMessageNamingItAndTheWindowStaysOnItsPage) {
  const struct {
    const char* what;
    std::function<void()> prepare;  // before the page is shown
    const char* page;
    std::function<void()> act;  // the indicator goes while this runs
  } cases[] = {
      {"while polling", [] {}, "TSDisplay",
       [this] {
         const std::size_t polls = FplPolls();
         ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= polls + 2; }, kWaitMs));
         prompter.AnswerMessage(mrOk);
         server.DropConnections();
       }},
      {"mid-read", [] {}, "TSDisplay",
       [this] {
         DropDuringTheTransfer();
         Control<QAction>(*window, "ReadSettings1").trigger();
       }},
      {"mid-write", [this] { ReadSettings(); }, "TSSettings",
       [this] {
         auto& units = Control<QComboBox>(window->SettingsPages(), "CBxUnits");
         QTest::keyClick(&units, units.currentIndex() == 1 ? Qt::Key_Down : Qt::Key_Up);
         indicator.ClearLog();
         DropDuringTheTransfer();
         Control<QAction>(*window, "WriteSettings1").trigger();
       }},
  };
  for (const auto& c : cases) {
    Connect();
    c.prepare();
    ShowPage(c.page);
    prompter.Clear();
    indicator.ClearLog();
    c.act();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected() && prompter.AllAnswersUsed(); }, kWaitMs))
        << c.what;
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{ClosedByTheIndicator()}) << c.what;
    EXPECT_EQ(CurrentPage()->objectName().toStdString(), c.page) << c.what;
    EXPECT_TRUE(LcdAll(true)) << c.what;
    EXPECT_EQ(Control<QToolButton>(*window, "ToolButton4").text(), QStringLiteral("&Connect")) << c.what;
    EXPECT_EQ(Control<QAction>(*window, "Connect2").text(), QStringLiteral("&Connect")) << c.what;
    EXPECT_FALSE(Control<QAction>(*window, "WriteSettings1").isEnabled()) << c.what;
  }
}

// The link goes while the log set-up is open: its loss is the one box, and the Ok
// that closes the set-up starts nothing and says nothing more.
TEST_P(LostLinkTest, ALinkLostWhileTheLogSetUpIsOpenIsOneBox) {
  Connect();
  ShowPage("TSLog");
  prompter.Clear();
  prompter.AnswerDialog([this](QDialog&) {
    server.DropConnections();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Connected() && prompter.AllAnswersUsed(); }, kWaitMs));
    return static_cast<int>(mrOk);
  });
  prompter.AnswerMessage(mrOk);  // the lost link's
  QTest::mouseClick(&Control<QPushButton>(*window, "BtnStart"), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{ClosedByTheIndicator()});
  EXPECT_EQ(window->LogMode(), lmOff);
}

// The indicator falls silent in a log's start, then the link goes while the
// time-out's box is open: the loss's box takes its place, one box on screen.
TEST_P(LostLinkTest, ALinkLostBehindATimeOutReplacesItsBox) {
  Connect();
  ShowPage("TSLog");
  indicator.SetCommandFaults("COF12", {.silent = true});
  prompter.Clear();
  prompter.AnswerDialog([](QDialog&) { return static_cast<int>(mrOk); });  // the log set-up as it stands
  prompter.AnswerMessageWhileOpen(
      [this] {
        server.DropConnections();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !prompter.ClosedMessages().empty(); }, kWaitMs));
      },
      mrOk);
  prompter.AnswerMessage(mrOk);  // the lost link's
  QTest::mouseClick(&Control<QPushButton>(*window, "BtnStart"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected() && prompter.AllAnswersUsed(); }, kWaitMs));
  QCoreApplication::processEvents();
  EXPECT_EQ(prompter.Messages(),
            (std::vector<QString>{QStringLiteral("Instrument Not Responding"), ClosedByTheIndicator()}));
  EXPECT_EQ(prompter.ClosedMessages(), std::vector<QString>{QStringLiteral("Instrument Not Responding")});
  EXPECT_EQ(window->LogMode(), lmOff);
}

// The Test page stays while it is in use; it goes once another page is chosen.
TEST_P(LostLinkTest, TheTestPageInUseStaysUntilTheTechnicianLeavesIt) {
  Connect();
  ShowPage("TSTest");
  prompter.AnswerMessage(mrOk);
  server.DropConnections();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected() && prompter.AllAnswersUsed(); }, kWaitMs));
  auto& pages = Control<QTabWidget>(*window, "PgCMain");
  EXPECT_EQ(CurrentPage()->objectName(), QStringLiteral("TSTest"));
  ShowPage("TSDisplay");
  EXPECT_FALSE(pages.isTabVisible(pages.indexOf(&Control<QWidget>(*window, "TSTest"))));
}

// Nothing listens on the port: the connection's own error is the one box, and the
// panel keeps the disconnected picture well past the reply time-out.
TEST_P(LostLinkTest, AFailedConnectLeavesThePanelLit) {
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  prompter.AnswerDialog([closedPort](QDialog& dialog) {
    auto& com = dynamic_cast<TFrmComDialog&>(dialog);
    com.SetTcp(true);
    com.SetHostName(QStringLiteral("127.0.0.1"));
    com.SetTcpPort(closedPort);
    return static_cast<int>(mrOk);
  });
  prompter.AnswerMessage(mrOk);
  window->Connect2Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.AllAnswersUsed(); }, kWaitMs));
  ASSERT_EQ(prompter.Messages().size(), 1u);
  EXPECT_TRUE(prompter.Messages().front().contains(QStringLiteral("127.0.0.1:%1").arg(closedPort)));
  // The fixture's reply time-out is 2 s: a blank armed by the connect would have come.
  EXPECT_FALSE(QTest::qWaitFor([&] { return !LcdAll(true); }, 3000));
  EXPECT_FALSE(window->Connected());
}

// Watches the status line as each message box opens.
class TStatusAtBox final : public TForwardingPrompter {
 public:
  TStatusAtBox(TPrompter& next, TFrmMain& window) : TForwardingPrompter(next), window_(window) {
    previous_ = SetPrompter(this);
  }
  ~TStatusAtBox() override { SetPrompter(previous_); }
  void ShowMessage(const QString& text) override {
    seen.push_back(window_.StatusPanelText(2));
    TForwardingPrompter::ShowMessage(text);
  }
  std::vector<QString> seen;

 private:
  TFrmMain& window_;
  TPrompter* previous_ = nullptr;
};

TEST_P(LostLinkTest, TheStatusLineNamesTheLinkBeforeTheConnectsFirstBox) {
  indicator.SetFaults({.silent = true});
  TStatusAtBox watch(prompter, *window);
  Connect(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.seen.empty(); }, kWaitMs));
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral("Instrument Not Responding")});
  EXPECT_EQ(watch.seen, std::vector<QString>{QStringLiteral("Port: 127.0.0.1:%1").arg(port)});
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LostLinkTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
