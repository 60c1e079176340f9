/*
 * Tests the options, passcode and transfer dialogs. Each options test works on a temporary
 * executable folder holding an empty ini file, so the TdatViewer store starts from its defaults.
 * The dialog shows the stored time-outs, counted in 10 ms ticks, as seconds and writes them back.
 * Passcode tests feed digits by keystrokes and by insert. Transfer tests stop the dialog's timer
 * and call Timer1Timer by hand, with SendCommand and LinkClear callbacks standing in for the link,
 * so every tick is under the test's control.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "components/NumEdit.h"
#include "dialogs/option.h"
#include "dialogs/passcode.h"
#include "dialogs/trafficdlg.h"
#include "link/dmViewer.h"
#include "tests/support/accessible_names.h"
#include "tests/support/locale_text.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_exe_dir.h"

namespace {

// The stored time-outs count 10 ms ticks, and the dialog shows that very time.
TEST(OptionsDialog, ShowsTicksAsSecondsAndStoresThemBack) {
  // 60 ticks of 10 ms is 0.6 s in the locale's decimal form; 200 ticks is exactly 2 s and is shown
  // with no decimal part.
  EXPECT_EQ(TicksAsSeconds(60), LocaleDecimal("0.6"));
  EXPECT_EQ(TicksAsSeconds(5), LocaleDecimal("0.05"));
  EXPECT_EQ(TicksAsSeconds(200), "2");
  EXPECT_EQ(SecondsAsTicks(0.65), 65);
  // 0.125 s is 12.5 ticks, which rounds to 12; 0.65 s is 65 ticks.
  EXPECT_EQ(SecondsAsTicks(0.125), 12);  // half to even

  TTempExeDir exe;
  // An empty ini leaves the defaults, 60 and 70 ticks, which the fields show as 0.6 and 0.7.
  exe.Write("W830_830.ini", "");
  TdatViewer store;
  TfrmOptions dialog(store);
  dialog.show();
  auto* serial = dialog.findChild<TNumEdit*>("edtSerialTimeout");
  auto* tcp = dialog.findChild<TNumEdit*>("edtTCPTimeout");
  ASSERT_TRUE(serial && tcp);
  EXPECT_EQ(serial->text(), LocaleDecimal("0.6"));
  EXPECT_EQ(tcp->text(), LocaleDecimal("0.7"));
  serial->setText(LocaleDecimal("0.65"));
  // OK reads 0.65 s back as 65 ticks, and a completed OK also clears the first-run flag.
  dialog.findChild<QPushButton*>("btnOK")->click();
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(store.GetSerTimeout(), 65);
  EXPECT_FALSE(store.GetFirstRun());
}

TEST(OptionsDialog, EnterInATimeOutFieldPressesOk) {
  TTempExeDir exe;
  exe.Write("W830_830.ini", "");
  TdatViewer store;
  TfrmOptions dialog(store);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* serial = dialog.findChild<TNumEdit*>("edtSerialTimeout");
  QTest::mouseClick(serial, Qt::LeftButton);
  serial->selectAll();
  QTest::keyClicks(serial, LocaleDecimal("0.65"));
  // Return in a time-out field acts as OK, with the same conversion.
  QTest::keyClick(serial, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(store.GetSerTimeout(), 65);
}

TEST(OptionsDialog, OkRefusesAnOutOfRangeFieldAndCancelStillClearsFirstRun) {
  TTempExeDir exe;
  exe.Write("W830_830.ini", "");
  TdatViewer store;
  TScriptedPrompter prompter;
  {
    TfrmOptions dialog(store);
    dialog.show();
    // 2.5 s lies above the 2 s bound, so OK shows the range box, stores nothing (TCP stays 70
    // ticks) and leaves first-run set.
    dialog.findChild<TNumEdit*>("edtTCPTimeout")->setText("2.5");
    prompter.AnswerMessage(mrOk);
    dialog.findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{"The number must be within the range 0.05s to 2s"});
    EXPECT_EQ(store.GetTcpTimeout(), 70);
    EXPECT_TRUE(store.GetFirstRun());
    dialog.findChild<QPushButton*>("btnCancel")->click();
    EXPECT_EQ(dialog.result(), mrCancel);
  }
  // Leaving by Cancel still clears first-run once the dialog is gone.
  EXPECT_FALSE(store.GetFirstRun());
}

TEST(OptionsDialog, OkRefusesAPastedTimeOutThatIsNoNumberInRange) {
  // A paste skips per-key filtering; "nan", "inf" and 25 must each be refused by OK itself, with
  // the stored value unchanged and the dialog still open.
  for (const char* pasted : {"nan", "inf", "25"}) {
    TTempExeDir exe;
    exe.Write("W830_830.ini", "");
    TdatViewer store;
    TScriptedPrompter prompter;
    TfrmOptions dialog(store);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* tcp = dialog.findChild<TNumEdit*>("edtTCPTimeout");
    QTest::mouseClick(tcp, Qt::LeftButton);
    QTest::keyClick(tcp, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(QString::fromLatin1(pasted));
    QTest::keyClick(tcp, Qt::Key_V, Qt::ControlModifier);
    prompter.AnswerMessage(mrOk);
    auto* ok = dialog.findChild<QPushButton*>("btnOK");
    // A real mouse click on the button's centre, so OK goes through the same path a user takes.
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{"The number must be within the range 0.05s to 2s"}) << pasted;
    EXPECT_EQ(store.GetTcpTimeout(), 70) << pasted;
    EXPECT_TRUE(dialog.isVisible()) << pasted;
  }
}

TEST(OptionsDialog, EveryFieldCarriesItsCaptionForAssistiveTechnology) {
  TTempExeDir exe;
  TdatViewer store;
  TfrmOptions dialog(store);
  // Every field must be captioned for accessibility, and the TCP field's caption is its visible
  // label text.
  EXPECT_EQ(UncaptionedFields(dialog), QStringList());
  EXPECT_EQ(Caption(*dialog.findChild<TNumEdit*>("edtTCPTimeout")), "TCP (ethernet) connection timeout");
}

TEST(PasscodeDialog, TakesAtMostSixDigitsHoweverTheyArrive) {
  TFrmPasscode dialog;
  auto* edit = dialog.findChild<QLineEdit*>("EdtPasscode");
  ASSERT_TRUE(edit);
  // Only the digits of "1a2.3- 4" are kept, and the field shows one star for each of them.
  QTest::keyClicks(edit, "1a2.3- 4");
  EXPECT_EQ(dialog.Passcode(), "1234");
  EXPECT_EQ(edit->displayText(), "****");
  // Only 5 and 6 fit before the six-digit cap, so 7, 8 and 9 are dropped.
  QTest::keyClicks(edit, "56789");
  EXPECT_EQ(dialog.Passcode(), "123456");
  dialog.Clear();
  // An insert that is not all digits is refused whole rather than filtered down to "12", unlike
  // keystrokes.
  edit->insert("12;PCD");  // a paste that is not all digits
  EXPECT_EQ(dialog.Passcode(), "");
}

// "PCD" with no digits locks the indicator: Ok with an empty field says so and
// keeps the dialog open, by click and by Enter alike; typed digits close it.
TEST(PasscodeDialog, OkNeedsDigits) {
  TScriptedPrompter prompter;
  TFrmPasscode dialog;
  dialog.show();
  auto& edit = *dialog.findChild<QLineEdit*>("EdtPasscode");
  auto& ok = *dialog.findChild<QPushButton*>("BtnOk");
  const QString warning = QStringLiteral("Type the indicator's passcode (digits), or press Cancel.");
  // Two answers are queued: one for the click on an empty field, and one for Enter after "x",
  // which is refused, so the field is still empty.
  prompter.AnswerMessage(mrOk);
  QTest::mouseClick(&ok, Qt::LeftButton);
  prompter.AnswerMessage(mrOk);
  edit.setFocus();
  QTest::keyClicks(&edit, "x");
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(prompter.Messages(), (std::vector<QString>{warning, warning}));
  EXPECT_TRUE(dialog.isVisible());
  // After the warning the focus returns to the passcode field for another try.
  EXPECT_EQ(dialog.focusWidget(), &edit);
  QTest::keyClicks(&edit, "42");
  QTest::mouseClick(&ok, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(dialog.Passcode(), "42");
  // The accepted OK adds no third box.
  EXPECT_EQ(prompter.Messages().size(), 2u);
}

// The timer slot that gives up shows no box: it says so, and its caller tells the
// technician once the dialog has closed.
TEST(TransferDialog, GivesUpWithoutABoxOfItsOwnAndEndsCancelled) {
  TScriptedPrompter prompter;
  TFrmTraffic dialog;
  std::vector<std::string> sent;
  dialog.SendCommand = [&](const std::string& c) { sent.push_back(c); };
  dialog.SetCommands({"ENU?"}, {"ENU"});
  dialog.show();
  dialog.Timer1().stop();
  // Up to 1000 ticks, stopping once the dialog hides; giving up closes it as Cancel after four
  // sends.
  for (int i = 0; i < 1000 && dialog.isVisible(); ++i) dialog.Timer1Timer();
  EXPECT_EQ(dialog.result(), mrCancel);
  EXPECT_TRUE(dialog.GaveUp());
  EXPECT_EQ(sent.size(), 4u);
  // Lets any posted box appear; none may, since the caller tells the technician.
  QCoreApplication::processEvents();
  EXPECT_TRUE(prompter.Messages().empty());
}

// While an earlier command's reply is owed on the link, neither the first send
// nor a retry goes out.
TEST(TransferDialog, SendsOnlyWhileNoEarlierReplyIsOwed) {
  TFrmTraffic dialog;
  std::vector<std::string> sent;
  bool clear = false;
  dialog.LinkClear = [&] { return clear; };
  dialog.SendCommand = [&](const std::string& c) { sent.push_back(c); };
  dialog.SetCommands({"ENU?"}, {"ENU"});
  dialog.show();
  dialog.Timer1().stop();
  // With LinkClear false, 500 ticks send nothing; one tick after it turns true sends the first
  // command.
  for (int i = 0; i < 500; ++i) dialog.Timer1Timer();
  EXPECT_TRUE(sent.empty());
  clear = true;
  dialog.Timer1Timer();
  ASSERT_EQ(sent.size(), 1u);
  clear = false;
  for (int i = 0; i < 500; ++i) dialog.Timer1Timer();
  EXPECT_EQ(sent.size(), 1u);  // the retry waits too
  EXPECT_TRUE(dialog.isVisible());
  // The reply "7" is stored behind its prefix as "ENU7", and the run then ends OK.
  dialog.ReplyReceived("7");
  clear = true;
  for (int i = 0; i < 5 && dialog.isVisible(); ++i) dialog.Timer1Timer();
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(dialog.Replies(), std::vector<std::string>{"ENU7"});
}

TEST(TransferDialog, CollectsRepliesAndEndsOk) {
  TFrmTraffic dialog;
  // Answers inside the send itself: "ADR?" gets "5", stored as "ADR5", so the run needs only a few
  // ticks.
  dialog.SendCommand = [&](const std::string& c) { dialog.ReplyReceived(c == "ADR?" ? "5" : "?"); };
  dialog.SetCommands({"ADR?"}, {"ADR"});
  dialog.show();
  dialog.Timer1().stop();
  for (int i = 0; i < 10 && dialog.isVisible(); ++i) dialog.Timer1Timer();
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(dialog.Replies(), std::vector<std::string>{"ADR5"});
}

}  // namespace
