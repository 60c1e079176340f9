// The Test page of either program against its simulated indicator, driven by keys:
// a command sent stays in the field selected, so the next one typed replaces it,
// and the reply box holds a bounded number of lines with no undo history.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "tests/mainwindow/fixture/viewer_fixture.h"

namespace {

class TTestPageTest : public TViewerFixture, public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  TTestPageTest() : TViewerFixture(*GetParam()) {}
  QLineEdit& Field() { return Control<QLineEdit>(*window, "EdtSendStr"); }
  QPlainTextEdit& Replies() { return Control<QPlainTextEdit>(*window, "MemoRx"); }
  void ShowTheTestPage() {
    Connect();
    ShowPage("TSTest");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Field().hasFocus(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Poller().Outstanding(); }, kWaitMs));
    indicator.ClearLog();
  }
};

TEST_P(TTestPageTest, TheNextCommandTypedReplacesTheOneSent) {
  ShowTheTestPage();
  QTest::keyClicks(&Field(), QStringLiteral("IDN?"));
  QTest::keyClick(&Field(), Qt::Key_Return);
  EXPECT_EQ(Field().text(), QStringLiteral("IDN?"));
  EXPECT_EQ(Field().selectedText(), QStringLiteral("IDN?"));
  QTest::keyClicks(&Field(), QStringLiteral("ADR?"));
  QTest::keyClick(&Field(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return WireHas("ADR?;"); }, kWaitMs)) << Wire();
  EXPECT_EQ(SentCommands(), (std::vector<std::string>{"IDN?", "ADR?"}));
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_P(TTestPageTest, TheReplyBoxKeepsNoUndoAndABoundedNumberOfLines) {
  ShowTheTestPage();
  for (int i = 0; i < 2000; ++i) window->AddTestLine(std::to_string(100000 + i) + ",2,0,0");
  EXPECT_FALSE(Replies().document()->isUndoAvailable());
  EXPECT_LE(Replies().blockCount(), 501);
  EXPECT_TRUE(Replies().toPlainText().endsWith(QStringLiteral("101999,2,0,0")));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TTestPageTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
