// The connection dialog as a technician types into it: an indicator's address
// with leading zeros, the focus on the connection type chosen, and a dialog that
// fits whichever group it shows.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "dialogs/comdialog.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_exe_dir.h"

namespace {

// Upper bound for each qWaitFor below; qWaitFor returns as soon as its condition holds, so the
// full wait passes only when a resize never comes.
constexpr int kWaitMs = 10000;

class ComDialogTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ini is written before the store is made, so the store built on the next line finds these
    // values; every expected link in this file ends in ":2222" from here.
    exe.Write("W830_830.ini", "[Connection]\r\nConnectionType=1\r\nTcpHostname=10.0.0.5\r\nTcpPort=2222\r\n");
    store = std::make_unique<TdatViewer>();
  }
  static void Show(QDialog& dialog) {
    // Activating and waiting matters for the focus checks, because QApplication::focusWidget
    // reports focus only within the active window.
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  // Types the host as a person does, over what the field holds.
  static void TypeHost(QDialog& dialog, const QString& host) {
    auto& field = *dialog.findChild<QLineEdit*>(QStringLiteral("EdtIndHostname"));
    QTest::mouseClick(&field, Qt::LeftButton);
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, host);
  }
  // On the round button itself, left of the caption.
  static void ClickType(QDialog& dialog, const char* item) {
    auto* radio = dialog.findChild<QRadioButton*>(QLatin1String(item));
    // The point lies half the button's height in from its top-left corner, inside the indicator
    // whatever the caption's length; QTest's default point is the widget's centre.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->height() / 2, radio->height() / 2));
  }
  static void ClickOk(QDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
  }

  TTempExeDir exe;
  std::unique_ptr<TdatViewer> store;
  // The prompter stands in for modal runs: AnswerDialog scripts the next dialog, AnswerMessage the
  // next message box, and Messages() returns the texts that were shown.
  TScriptedPrompter prompter;
};

}  // namespace

// Each part is decimal whatever its length; a name lookup would read these as
// 127.0.0.8, 87.0.0.1 and 192.168.1.64.
TEST_F(ComDialogTcp, ATypedAddressWithLeadingZerosConnectsToTheIndicatorItNames) {
  struct Case {
    const char* typed;
    const char* link;
  } cases[] = {{"127.0.0.0010", "127.0.0.10:2222"},
               {"0127.0.0.1", "127.0.0.1:2222"},
               {"192.168.001.0100", "192.168.1.100:2222"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    prompter.AnswerDialog([&](QDialog& dialog) {
      Show(dialog);
      TypeHost(dialog, QString::fromLatin1(c.typed));
      ClickOk(dialog);
      return dialog.result();
    });
    int address = 0;
    const auto link = ConfigureIOInterface(*store, address);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetDescription(), QLatin1String(c.link));
    EXPECT_EQ(store->GetTcpHostname(), QLatin1String(c.typed)) << "kept as typed";
  }
  // No box at all across the three cases: none of these addresses was refused.
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(ComDialogTcp, AnAddressThatNamesNoneIsRefusedAndTheFocusGoesBackToIt) {
  bool stayedOpen = false;
  // Named while the dialog lives: its fields go with it.
  QString focusAfterBox;
  prompter.AnswerDialog([&](QDialog& dialog) {
    Show(dialog);
    // 0256 is decimal 256, one past the 255 each part may hold, so Ok must refuse it.
    TypeHost(dialog, QStringLiteral("192.168.1.0256"));
    ClickOk(dialog);
    // Read straight after the refused Ok, while the box answered by the mrOk queued below has
    // already closed.
    stayedOpen = dialog.isVisible();
    if (const QWidget* focus = QApplication::focusWidget()) focusAfterBox = focus->objectName();
    // TypeHost's Ctrl+A replaces the refused text, so the second Ok sees only 192.168.1.25.
    TypeHost(dialog, QStringLiteral("192.168.1.25"));
    ClickOk(dialog);
    return dialog.result();
  });
  // Queued before ConfigureIOInterface runs, so it is ready when the refusal box comes up inside
  // the dialog's answer above.
  prompter.AnswerMessage(mrOk);
  int address = 0;
  const auto link = ConfigureIOInterface(*store, address);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(focusAfterBox, QStringLiteral("EdtIndHostname"));
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{QStringLiteral("Invalid IP address: 192.168.1.0256. An IP address is four numbers "
                                                "from 0 to 255 with a dot between each.")});
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetDescription(), QStringLiteral("192.168.1.25:2222"));
}

// Space on the focused type must keep the type that was chosen.
TEST_F(ComDialogTcp, TheDialogOpensOnTheConnectionTypeChosen) {
  // The store says TCP, so the serial pass shows that SetTcp, not the loaded setting, decides
  // where the focus lands.
  for (const bool tcp : {true, false}) {
    SCOPED_TRACE(tcp ? "TCP" : "Serial");
    TFrmComDialog dialog;
    dialog.LoadFromSettings(*store);
    dialog.SetTcp(tcp);
    Show(dialog);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), tcp ? QStringLiteral("RGConnectionItem1") : QStringLiteral("RGConnectionItem0"));
    // Had the focus been on the other button, Space would check it and IsTcp would flip.
    QTest::keyClick(focus, Qt::Key_Space);
    EXPECT_EQ(dialog.IsTcp(), tcp);
  }
}

TEST_F(ComDialogTcp, TheDialogFitsTheGroupItShowsEachTimeTheTypeChanges) {
  // Both models: the W830 also hides its unit address group under TCP, so the two layouts change
  // by different amounts.
  for (const TViewerModel model : {TViewerModel::W830, TViewerModel::W840}) {
    SCOPED_TRACE(static_cast<int>(model));
    TFrmComDialog dialog(model);
    dialog.SetTcp(false);
    Show(dialog);
    // Taken once the serial layout is shown; it is the size the dialog must return to.
    const QSize serial = dialog.size();
    ClickType(dialog, "RGConnectionItem1");
    ASSERT_TRUE(dialog.IsTcp());
    // Polled because the shrink need not happen within the click itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.height() < serial.height(); }, kWaitMs))
        << "the TCP group is lower than the serial one: " << dialog.height() << " " << serial.height() << " hint "
        << dialog.sizeHint().height();
    // The dialog shrinks to exactly its hint, kept no smaller than its minimum, not to some
    // leftover size.
    EXPECT_EQ(dialog.size(), dialog.sizeHint().expandedTo(dialog.minimumSize()));
    ClickType(dialog, "RGConnectionItem0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.size() == serial; }, kWaitMs))
        << "now " << dialog.width() << "x" << dialog.height() << ", at first " << serial.width() << "x"
        << serial.height();
  }
}
