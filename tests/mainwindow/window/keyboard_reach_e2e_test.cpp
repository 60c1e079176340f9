// Every page and dialog of both programs, connected to the simulated indicator after
// a read: from each page's first field, Tab alone reaches every visible, enabled
// field once and comes back round, whatever tabs are open. Pages and dialogs are
// found as the layout test finds them, so a page added later is checked too.
#include <QAction>
#include <QDialog>

#include "mainwindow/calibration/AbsCal.h"
#include "protocol/database.h"
#include "tests/mainwindow/fixture/screen_walker.h"
#include "tests/mainwindow/fixture/viewer_fixture.h"

namespace {

class KeyboardReachTest : public TViewerFixture, public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  KeyboardReachTest() : TViewerFixture(*GetParam()) { ownWindowSize = true; }

  // The indicator holds values that every field's check takes, so that passing
  // through a field warns of nothing: a host name, and the W830's unit conversion
  // and jog settings, which come from a new indicator as 0.
  void GiveEveryFieldAValueItTakes() {
    const std::unique_ptr<TSettingsModel> model = program_.variant().MakeModel();
    model->HostName = "bay-1";
    if (auto* w830 = dynamic_cast<w830::Tdata7400*>(model.get())) {
      w830->ConversionFactor = 1000;
      w830->JogOnTime = w830->JogOffTime = 500;
      w830->JogsInSet = w830->MaxJogSets = 1;
    }
    std::vector<std::string> lines;
    model->BuildSetCommands(lines);
    for (const std::string& line : lines) {
      if (!line.starts_with("ETH") && !line.starts_with("UNT") && !line.starts_with("LIW")) continue;
      EXPECT_EQ(indicator.Feed(line + ";"), "0\r\n") << line;
    }
  }

  void Check(QWidget& window, const QString& name) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << name.toStdString();
    TScreenWalker walker(window, [&](const QString& path) {
      EXPECT_EQ(FieldsTabMisses(window), QStringList()) << path.toStdString();
    });
    EXPECT_EQ(walker.Walk(QString::fromLatin1(program_.name) + '/' + name), QStringList());
    EXPECT_TRUE(prompter.Messages().empty()) << name.toStdString() << ": moving on with Tab warned";
  }
};

TEST_P(KeyboardReachTest, TabReachesEveryFieldOfEveryPageAndDialogOnce) {
  GiveEveryFieldAValueItTakes();
  ConnectLookingAtTheDialog([this](QDialog& dialog) {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Check(dialog, dialog.objectName());
  });
  AnswerTraffic();
  Control<QAction>(*window, "ReadSettings1").trigger();
  ASSERT_TRUE(window->InSync());

  Check(*window, QStringLiteral("main"));
  prompter.AnswerDialog([this](QDialog& dialog) {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Check(dialog, dialog.objectName());
    return static_cast<int>(mrCancel);
  });
  Control<QAction>(*window, "MnuOptions").trigger();
  for (QDialog* dialog : window->findChildren<QDialog*>()) {
    // The absolute mV/V dialog is only ever shown holding the value a step offers.
    if (auto* absolute = qobject_cast<TFrmAbsCal*>(dialog)) absolute->SetValue(QStringLiteral("Zero"), 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    Check(*dialog, dialog->objectName());
    dialog->hide();
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, KeyboardReachTest, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
