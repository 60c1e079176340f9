// A link that comes back, in either program against its simulated indicator: the
// window shows the page the technician was on, and the front panel is polled only
// once Read and Write can be clicked.
#include <QAction>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "mainwindow/window/statuspanel.h"
#include "tests/mainwindow/fixture/viewer_fixture.h"

namespace {

class TReconnectTest : public TViewerFixture, public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  TReconnectTest() : TViewerFixture(*GetParam()) {}
  QWidget* CurrentPage() { return Control<QTabWidget>(*window, "PgCMain").currentWidget(); }
  void ClickConnectButton() { QTest::mouseClick(&Control<QToolButton>(*window, "ToolButton4"), Qt::LeftButton); }
};

// Disconnected and connected again from the tool bar on each page: the page stays,
// and the settings shown are no longer taken as the indicator's.
TEST_P(TReconnectTest, AReconnectShowsThePageInUse) {
  Connect();
  ReadSettings();
  for (const char* page : {"TSSettings", "TSCal", "TSDisplay", "TSLog"}) {
    SCOPED_TRACE(page);
    ShowPage(page);
    ClickConnectButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected(); }, kWaitMs));
    EXPECT_EQ(CurrentPage()->objectName(), QString::fromLatin1(page));
    Connect();
    EXPECT_EQ(CurrentPage()->objectName(), QString::fromLatin1(page));
    EXPECT_FALSE(window->InSync());
    EXPECT_TRUE(Control<TStatusLinePanel>(*window, "StatusPanel2").DrawnRed());
    ReadSettings();
  }
  EXPECT_TRUE(prompter.Messages().empty());
}

// Watched every millisecond while connecting again from the Display page: no
// display poll reaches the indicator while Read and Write are still greyed.
TEST_P(TReconnectTest, ThePanelIsPolledOnlyOnceReadAndWriteAreEnabled) {
  Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 2; }, kWaitMs));
  ClickConnectButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Connected(); }, kWaitMs));
  server.CatchUp();
  indicator.ClearLog();
  bool polledWhileGreyed = false;
  QTimer watch;
  watch.callOnTimeout([&] {
    const bool enabled = Control<QAction>(*window, "ReadSettings1").isEnabled() &&
                         Control<QAction>(*window, "WriteSettings1").isEnabled();
    if (!enabled && FplPolls() > 0) polledWhileGreyed = true;
  });
  watch.start(1);
  Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FplPolls() >= 2; }, kWaitMs));
  EXPECT_FALSE(polledWhileGreyed);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TReconnectTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
