// The mouse wheel over the settings pages of both programs, connected to the
// simulated indicator after a read: a drop-down or tab bar that has not the focus
// lets the wheel pass on to the page, so scrolling over one changes no setting; one
// that has the focus takes it as before.
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include "mainwindow/settings/settingspagescore.h"
#include "tests/mainwindow/fixture/viewer_fixture.h"
#include "tests/support/person_input.h"

namespace {

class WheelTest : public TViewerFixture, public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  WheelTest() : TViewerFixture(*GetParam()) {}

  void ShowSubPage(const char* name) {
    auto& subPages = Control<QTabWidget>(window->SettingsPages(), "PgCSettings");
    QTabBar* tabs = subPages.tabBar();
    const QPoint at = tabs->tabRect(subPages.indexOf(&Control<QWidget>(*window, name))).center();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, tabs->mapTo(window.get(), at));
  }
  void ClickInto(QWidget& field) {
    QTest::mouseClick(&field, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, kWaitMs));
  }
  void WheelOver(QWidget& control) { TurnWheel(*window, control.mapTo(window.get(), control.rect().center())); }
};

TEST_P(WheelTest, TheWheelChangesOnlyTheFocusedDropDownOrTabBar) {
  Connect();
  ReadSettings();
  ShowPage("TSSettings");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto& pages = window->SettingsPages();
  auto& dp = Control<QComboBox>(pages, "CBxDP");
  auto& fs1 = Control<QLineEdit>(pages, "EdtFS1");
  const int decimals = dp.currentIndex();
  ASSERT_LT(decimals, dp.count() - 1);
  const QString fullScale = fs1.text();
  ClickInto(fs1);
  WheelOver(dp);
  EXPECT_EQ(dp.currentIndex(), decimals);
  EXPECT_EQ(fs1.text(), fullScale);
  EXPECT_TRUE(fs1.hasFocus()) << "the wheel took the focus to the box";

  ShowSubPage("TSSetpoint");
  auto& setpoints = Control<QTabBar>(pages, "CtrlSetpoint");
  auto& target = Control<QLineEdit>(pages, "EdtTarget");
  ClickInto(target);
  WheelOver(setpoints);
  EXPECT_EQ(setpoints.currentIndex(), 0);

  // With the focus, one notch moves the box on by one, and its handler runs.
  ShowSubPage("TSBuild");
  dp.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dp.hasFocus(); }, kWaitMs));
  WheelOver(dp);
  EXPECT_EQ(dp.currentIndex(), decimals + 1);
  EXPECT_EQ(window->WorkingData().DecimalPoint, decimals + 1);
  EXPECT_NE(fs1.text(), fullScale);
  EXPECT_TRUE(prompter.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WheelTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
