/*
 * Drives the log setup dialog, the chart setup dialog and the about box through their widgets,
 * found by object name, as a user would. The chart tests share a fixture that fills and shows the
 * dialog before each test and sends every message box to a scripted prompter. Each expected box
 * therefore needs an answer queued before the action that raises it, and the recorded texts are
 * compared at the end. The log test checks how the rate combo maps to interval and mode, and how
 * far the digital source lookup reaches; the about test checks the version label before and after
 * version info is shown.
 */
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QToolTip>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include "components/CEVersionInfo.h"
#include "dialogs/ChartSetup.h"
#include "dialogs/about.h"
#include "dialogs/logdialog.h"
#include "platform/chart/chartmodel.h"
#include "tests/support/scripted_prompter.h"

namespace {

// Eleven entries fill each digital channel combo, so combo index 0..10 is the source number
// GetDigitalSource reports.
const QStringList kSignals{"None", "Motion", "Zero", "I/O 1", "I/O 2", "I/O 3",
                           "I/O 4", "I/O 5", "I/O 6", "I/O 7", "I/O 8"};

TEST(LogDialog, RatesGiveIntervalAndModeAndChannelsTheirSignal) {
  TFrmLogDialog dialog(kSignals);
  auto* rate = dialog.findChild<QComboBox*>("CBLogRate");
  ASSERT_TRUE(rate);
  const struct {
    int index, interval, mode;
  } rates[] = {{0, 0, 1}, {1, 100, 2}, {2, 1000, 2}, {3, 10000, 2}};
  for (const auto& r : rates) {
    rate->setCurrentIndex(r.index);
    EXPECT_EQ(rate->currentText().isEmpty(), false);
    EXPECT_EQ(dialog.GetSampleInterval(), r.interval) << r.index;
    EXPECT_EQ(dialog.GetLogMode(), r.mode) << r.index;
  }
  auto* dig8 = dialog.findChild<QComboBox*>("CBxDig8");
  ASSERT_TRUE(dig8);
  EXPECT_EQ(dig8->count(), 11);
  // Channel 7 is the eighth combo, CBxDig8; channels 8 and -1 lie outside the combos and must give
  // 0 rather than fail.
  EXPECT_EQ(dialog.GetDigitalSource(7), 0);
  dig8->setCurrentIndex(10);
  EXPECT_EQ(dialog.GetDigitalSource(7), 10);
  EXPECT_EQ(dialog.GetDigitalSource(8), 0);
  EXPECT_EQ(dialog.GetDigitalSource(-1), 0);
}

class ChartSetupDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before SetValues so the values are shown with two decimals, as "10000.00" and "5.50"
    // later show.
    dialog.DecimalPlaces = 2;
    // The order is start time, end time, min weight, max weight, units, comment; the OK test
    // relies on it when it sets equal times 0 and 0.
    dialog.SetValues(0, 100, -10, 10, "kg", "");
    dialog.show();
    // The range check fires when focus leaves a field, and focus changes need an exposed window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  QLineEdit* Edit(const char* name) { return dialog.findChild<QLineEdit*>(name); }
  // Types into a field as a person does and leaves it for the next one.
  void Type(const char* name, const QString& text, const char* next) {
    QLineEdit* edit = Edit(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Moving the focus away is what triggers the leave check; without it the typed text is never
    // validated.
    Edit(next)->setFocus();
  }

  TScriptedPrompter prompter;
  TFrmChartSetup dialog;
};

TEST_F(ChartSetupDialog, FieldsRefuseLettersAndCheckTheirRangeOnLeaving) {
  // The letter is refused as it is typed, so the field holds "12", which lies in 0..1000 and
  // raises no box.
  Type("EdtTstart", "12a", "EdtTend");
  EXPECT_EQ(Edit("EdtTstart")->text(), "12");
  // One answer for end time 1001, outside 0..1000, and one for min weight 10000; 9999.99 sits on
  // the bound and raises none, so exactly two boxes are expected.
  prompter.AnswerMessage(mrOk);
  Type("EdtTend", "1001", "EdtTstart");
  prompter.AnswerMessage(mrOk);
  Type("Edtminwgt", "10000", "EdtMaxWgt");
  Type("EdtMaxWgt", "9999.99", "EdtTstart");
  EXPECT_EQ(prompter.Messages(),
            (std::vector<QString>{"Out of Range: (0 to 1000)", "Out of Range: (-9999.99 to 9999.99)"}));
  EXPECT_EQ(Edit("Edtminwgt")->text(), "10000.00");  // the text stays, normalised
  // Enter normalises without the check.
  Edit("EdtMaxWgt")->setFocus();
  Edit("EdtMaxWgt")->selectAll();
  QTest::keyClicks(Edit("EdtMaxWgt"), "5.5");
  // Return only formats "5.5" as "5.50"; no answer is queued because no box may appear.
  QTest::keyClick(Edit("EdtMaxWgt"), Qt::Key_Return);
  EXPECT_EQ(Edit("EdtMaxWgt")->text(), "5.50");
}

TEST_F(ChartSetupDialog, OkChecksTheOrderAndReadsEitherDecimalCharacter) {
  // With a comma as the decimal character, "2,5" must read as 2.5.
  dialog.DecimalChar = QLatin1Char(',');
  dialog.SetValues(0, 0, -1, 1, "lb", "");
  prompter.AnswerMessage(mrOk);
  // Equal start and end times (0 and 0) fail the order check: one box, and the dialog stays open.
  dialog.findChild<QPushButton*>("BtnOk")->click();
  Type("EdtTend", "90", "Edtminwgt");
  Type("Edtminwgt", "2,5", "EdtMaxWgt");
  // The times 0 and 90 now pass, but min 2.5 above max -1.25 fails the weight order on the next
  // OK.
  Type("EdtMaxWgt", "-1,25", "EdtComment");
  prompter.AnswerMessage(mrOk);
  dialog.findChild<QPushButton*>("BtnOk")->click();
  EXPECT_EQ(prompter.Messages(),
            (std::vector<QString>{"Start time MUST be less than End time!", "Min weight MUST be less than Max weight!"}));
  EXPECT_TRUE(dialog.isVisible());
  Type("EdtMaxWgt", "12,75", "EdtComment");
  // Seventy characters are typed but Comment() gives 60, so the field keeps at most 60.
  QTest::keyClicks(Edit("EdtComment"), QString(70, 'c'));
  dialog.findChild<QPushButton*>("BtnOk")->click();
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(dialog.EndTime(), 90);
  EXPECT_EQ(dialog.MinWeight(), 2.5);
  EXPECT_EQ(dialog.MaxWeight(), 12.75);
  EXPECT_EQ(dialog.Comment().size(), 60);
  EXPECT_EQ(dialog.findChild<QLabel*>("LblMaxUnits")->text(), "lb");
}

// The comment is a line of the Latin-1 log file: what it cannot keep is refused as
// it comes, typed, pasted or committed by an input method, never changed on its
// way. A number field left holding no number keeps it, says its range and keeps
// the focus; OK refuses it too.
TEST_F(ChartSetupDialog, TheCommentAndTheNumbersRefuseWhatTheyCannotKeep) {
  QLineEdit* comment = Edit("EdtComment");
  comment->setFocus();
  // Each character goes in as its own key event: ü is Latin-1 and is kept, while the check mark is
  // dropped.
  for (const QChar c : QStringLiteral("Pr\u00fcfung \u2713"))
    QTest::sendKeyEvent(QTest::Click, comment, Qt::Key_unknown, QString(c), Qt::NoModifier);
  QApplication::clipboard()->setText(QStringLiteral("\u2713"));
  QTest::keyClick(comment, Qt::Key_V, Qt::ControlModifier);
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\u0107"));
  QApplication::sendEvent(comment, &commit);
  QApplication::clipboard()->setText(QStringLiteral("a\u0085b"));
  // U+0085 lies within Latin-1, yet the whole paste is refused, including a and b, so the comment
  // stays "Prüfung ".
  QTest::keyClick(comment, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dialog.Comment(), QStringLiteral("Pr\u00fcfung "));
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Only Latin-1 characters can be kept in the log file"));

  prompter.AnswerMessage(mrOk);
  // "12.3.4" is no number: the text stays, one range box appears and the field keeps the focus; OK
  // then raises the same box a second time.
  Type("EdtTend", "12.3.4", "Edtminwgt");
  EXPECT_EQ(Edit("EdtTend")->text(), "12.3.4");
  EXPECT_TRUE(Edit("EdtTend")->hasFocus());
  prompter.AnswerMessage(mrOk);
  dialog.findChild<QPushButton*>("BtnOk")->click();
  EXPECT_EQ(prompter.Messages(), (std::vector<QString>{"Out of Range: (0 to 1000)", "Out of Range: (0 to 1000)"}));
  EXPECT_NE(dialog.result(), mrOk);
  Type("EdtTend", " 30.5 ", "Edtminwgt");
  // The surrounding spaces are accepted and the end-time field shows the value as "30".
  EXPECT_EQ(Edit("EdtTend")->text(), "30");
}

TEST_F(ChartSetupDialog, AutoFillsTheRangesFromTheChart) {
  TChartModel chart;
  chart.AddSeries({});
  chart.Append(0, -10, 0, 0);
  // The span from -10 to 30 is 40, and the expected weights put a tenth of it, 4, on each side:
  // 30+4=34 and -10-4=-14. The times take 0 and 12.5 unwidened.
  chart.Append(12.5, 30, 0, 0);
  dialog.Chart = &chart;
  dialog.findChild<QPushButton*>("BtnAuto")->click();
  EXPECT_EQ(Edit("EdtTstart")->text(), "0");
  EXPECT_EQ(Edit("EdtTend")->text(), "12.50");
  EXPECT_EQ(Edit("EdtMaxWgt")->text(), "34.00");
  EXPECT_EQ(Edit("Edtminwgt")->text(), "-14.00");
}

TEST(AboutBox, ShowsTheProgramsVersionBlock) {
  TfrmAbout about;
  EXPECT_EQ(about.windowTitle(), "About Dialog tests");
  EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), "Version: 1.00");
  EXPECT_EQ(about.findChild<QLabel*>("lblCopyright")->text(), "Copyright (C) 2026 Velmacor");
  TCEVersionInfo info;
  SplitFileVersion("1.3.3.0", info.MajorVersion, info.MinorVersion, info.Release, info.Build);
  about.ShowInfo(info);
  EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), "Version: 1.33");
}

}  // namespace
