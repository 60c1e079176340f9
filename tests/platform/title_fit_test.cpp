// A window system writes the program's name after a dialog's title and cuts what
// the title bar cannot hold: every dialog shown is wide enough for both.
#include "platform/titlefit.h"

#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TitleFit : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTitleFit(owner);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmacor W830 Viewer"));
  }
  void TearDown() override { QGuiApplication::setApplicationDisplayName(before); }

  const QString before = QGuiApplication::applicationDisplayName();
  QObject owner;
};

TEST_F(TitleFit, EveryDialogShownIsWideEnoughForItsTitleAndTheProgramsName) {
  const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  for (const char* caption : {"Connection Settings", "Custom Baud Rate", "About W830 Viewer"}) {
    SCOPED_TRACE(caption);
    QDialog dialog;
    dialog.setWindowTitle(QString::fromLatin1(caption));
    dialog.resize(80, 40);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const int written =
        title.horizontalAdvance(QString::fromLatin1(caption) + QStringLiteral(" \u2014 Velmacor W830 Viewer"));
    EXPECT_GT(TitleBarWidth(dialog), written) << "room for the title bar's buttons too";
    EXPECT_GE(dialog.width(), TitleBarWidth(dialog));
  }
}

// A dialog wider already keeps its width, and a window of another kind is left alone.
TEST_F(TitleFit, AWiderDialogAndOtherWindowsKeepTheirSize) {
  QDialog wide;
  wide.setWindowTitle(QStringLiteral("Network Devices"));
  wide.resize(1000, 300);
  wide.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide));
  EXPECT_EQ(wide.width(), 1000);
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("A main window whose title is far longer than the window is wide"));
  main.resize(80, 40);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  EXPECT_EQ(main.width(), 80);
}

}  // namespace
