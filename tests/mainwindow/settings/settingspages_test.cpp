/*
 * Tests TSettingsPages through the TPagesTest fixture, which holds a model, the pages bound to it,
 * a prompter that records message boxes and gives queued answers, and input helpers such as Find,
 * Choose, TypeOver, ClickSubPage and ClickTab. A test fills the model, calls SettingsToControls to
 * fill the controls, edits them with simulated keys and clicks, and then checks what
 * ControlsToSettings, a setpoint tab change or a decimal refresh wrote back. Setpoint records
 * travel one at a time between the model and the shared setpoint controls. Any test that expects a
 * message box queues an mrOk answer before the step that raises it.
 */
#include "mainwindow/settings/settingspages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>

#include "mainwindow/settings/setpointtabbar.h"
#include "protocol/database.h"
#include "tests/mainwindow/settings/pages_fixture.h"
#include "tests/support/accessible_names.h"

namespace {

using w830::Tdata7400;

// Renders a model as the set-command lines it would send, so that two models can be compared
// setting by setting in one text form.
std::vector<std::string> Lines(const Tdata7400& m) {
  std::vector<std::string> l;
  m.BuildSetCommands(l);
  return l;
}

// A model with every setting the pages carry away from its default.
Tdata7400 Edited() {
  // Each value differs from a default Tdata7400, so a setting that the pages drop shows up as a
  // changed line in the round trip below.
  Tdata7400 m;
  m.WeighMode = 1; m.OperatingMode = 2; m.DecimalPoint = 2; m.FullScale1 = 300000; m.FullScale2 = 600000;
  m.SenseLine = 1; m.Resolution1 = 3; m.Resolution2 = 5; m.HighResolution = true; m.TareMax = 1234;
  m.Units = 3; m.Average = 12; m.Jitter = 1; m.SynchFrequency = 60; m.Motion = 13; m.ZeroTracking = 9;
  m.ZeroRange = 0; m.ZeroBand = 55; m.AutoZero = 1; m.InstrumentID = "Scale, 2";
  m.KeyLock = {2, 0, 0, 0, 1, 0}; m.FunctionKey = {14, 3, 1}; m.RemoteInput = {22, 1, 2, 3, 4, 5, 6, 7};
  m.SecondaryUnits = 5; m.TertiaryUnits = 4; m.ConversionFactor = 2205; m.ShowLbOz = 1; m.BuzzerEnable = true;
  m.Brightness = 80; m.Address = 17; m.PrintMode = 7; m.Interlock = 2; m.AutoType = 4; m.AutoSource = 3;
  m.PrintRows = 9; m.PrintColumns = 19; m.PrintHeader = {"One", "Two", "", "Four", "", ""};
  m.PrintFormat = "fmt"; m.AutoFormat = "auto"; m.ModbusPort = 1502; m.ModbusEndian = 1;
  m.Ports[4].NetPort = 4001; m.Ports[4].Timeout = 30; m.Ports[5].NetPort = 4002; m.Ports[5].Timeout = 40;
  m.Ports[11].Use = 5; m.Ports[11].NetPort = 5001; m.Ports[11].DestAddress = "10.0.0.11";
  m.Ports[12].Use = 4; m.Ports[12].NetPort = 5002; m.Ports[12].DestAddress = "10.0.0.12";
  m.Ports[13].Use = 3; m.Ports[13].NetPort = 5003; m.Ports[14].Use = 2; m.Ports[14].NetPort = 5004;
  m.Dhcp = false; m.IPAddress = "10.1.2.3"; m.NetMask = "255.255.255.0"; m.Gateway = "10.1.2.1";
  m.Dns1 = "10.1.2.4"; m.Dns2 = "10.1.2.5"; m.Dns3 = "10.1.2.6"; m.HostName = "scale-2"; m.SearchDomain = "plant";
  m.JogOnTime = 200; m.JogOffTime = 300; m.JogsInSet = 4; m.MaxJogSets = 5; m.FeederType = 1; m.DelayCheck = 600;
  m.AnalogType = 1; m.AnalogSource = 2; m.AnalogZero = 100; m.AnalogSpan = 60000; m.AnalogAbsolute = 1;
  m.AnalogClip = 1; m.TimeFormat = 1; m.DateFormat = 4; m.MaintEnabled = 1; m.MaintDay = 28; m.MaintMonth = 2;
  m.MaintYear = 27;
  return m;
}

using SettingsPages = TPagesTest<TSettingsPages, Tdata7400>;

TEST_F(SettingsPages, EveryPageSettingComesBackAsShown) {
  model = Edited();
  const Tdata7400 shown = model;
  // With ',' as the decimal character, FullScale1 300000 at DecimalPoint 2 is shown as 300000 /
  // 100 = "3000,00".
  pages.SetDecimalChar(u',');
  pages.SettingsToControls(false);
  EXPECT_EQ(Find<QLineEdit>("EdtFS1")->text(), "3000,00");
  // The conversion factor is shown with three decimals whatever DecimalPoint is: 2205 becomes
  // "2,205".
  EXPECT_EQ(Find<QLineEdit>("EdtConversionFactor")->text(), "2,205");

  Tdata7400 stored;
  // Collecting into a default model means that any setting ControlsToSettings fails to write keeps
  // its default and makes its line differ.
  pages.SetModel(&stored);
  pages.ControlsToSettings();
  const auto want = Lines(shown);
  const auto got = Lines(stored);
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::string m = want[i].substr(0, 3);
    // Lines starting with the "BDX4", "BDX5" or "BDX1" prefixes are still compared; all other BDX
    // lines, and the CLK and LIV lines, are skipped.
    if (m == "CLK" || m == "LIV" || (m == "BDX" && want[i].rfind("BDX4", 0) != 0 && want[i].rfind("BDX5", 0) != 0 &&
                                     want[i].rfind("BDX1", 0) != 0))
      continue;  // the clock only when edited; setpoints and serial ports store themselves
    EXPECT_EQ(got[i], want[i]);
  }
}

// "50" stands in for a frequency the filter list lacks; it is not written unasked.
TEST_F(SettingsPages, ABoxWithoutAMatchingItemKeepsTheModelsValue) {
  model.KeyLock[2] = 2;  // "Immediate" is not offered for the gross/net key
  model.SynchFrequency = 12;
  pages.SettingsToControls(false);
  // A stored value with no list entry leaves the box with no selection (index -1) rather than
  // falling back to the first entry.
  EXPECT_EQ(Find<QComboBox>("CBxGbut")->currentIndex(), -1);
  auto* filter = Find<QComboBox>("cbxFilter");
  EXPECT_EQ(filter->currentText(), "50");
  // Collecting with nothing chosen must leave both unmatched values as they were, not overwrite
  // them with -1 or with the placeholder "50".
  pages.ControlsToSettings();
  EXPECT_EQ(model.KeyLock[2], 2);
  EXPECT_EQ(model.SynchFrequency, 12);
  ClickSubPage("TSBuild");
  filter->setFocus();
  QTest::keyClick(filter, Qt::Key_Home);
  // Home then Down lands on the list's second entry, which is "12.5".
  QTest::keyClick(filter, Qt::Key_Down);
  ASSERT_EQ(filter->currentText(), "12.5");
  pages.ControlsToSettings();
  // After the entry is picked, the stored frequency is 12.
  EXPECT_EQ(model.SynchFrequency, 12);
}

TEST_F(SettingsPages, FillingThePagesNeverWritesTheModel) {
  model = Edited();
  const Tdata7400 before = model;
  // Filling the controls, and loading a setpoint record into them, must not write back through
  // change signals; the whole model is compared with operator== to check this.
  pages.SettingsToControls(false);
  pages.LoadSetpoint(3);
  EXPECT_TRUE(model == before);
}

TEST_F(SettingsPages, ScaledValuesFollowTheDecimalPointAndAreReadWhole) {
  model.DecimalPoint = 0;
  model.FullScale1 = 3000;
  pages.SettingsToControls(false);
  // Picking the third entry sets two decimals: the stored 3000 counts are redrawn as "30.00" while
  // the model keeps 3000.
  Choose("CBxDP", 2);
  EXPECT_EQ(Find<QLineEdit>("EdtFS1")->text(), "30.00");
  EXPECT_EQ(model.FullScale1, 3000);
  // The collection reads the edit's text even though the field was never left: "15" at two
  // decimals becomes 1500 counts.
  TypeOver("EdtFS1", "15");  // typed, field not yet left
  pages.ControlsToSettings();
  EXPECT_EQ(model.FullScale1, 1500);
}

TEST_F(SettingsPages, FieldChecksWarnWithTheirLimits) {
  model.DecimalPoint = 2;
  model.WeighMode = 1;
  model.FullScale2 = 100000;
  pages.SettingsToControls(false);
  static const std::string longName(65, 'a');
  static const std::string longestName(64, 'a');
  const struct {
    const char* edit;
    const char* text;
    const char* shows;
    // The shows column is the text after the field is left; for the host name, 65 typed letters
    // are cut to 64 with no message.
    const char* message;  // "" for none
  } cases[] = {
      {"EdtFS1", "15", "15.00", ""},
      {"EdtFS1", "0.5", "0.50", "Out of Range: (1.00 to 9999.99)"},
      {"EdtTarget", "-5", "-5.00", ""},
      {"EdtConversionFactor", "2.2046", "2.205", ""},
      {"EdtConversionFactor", "2.2045", "2.204", ""},
      {"EdtSetpJogOn", "50", "50", "Out of Range: (100 to 60000)"},
      {"edtAddTare", "1000.01", "1000.01", "Out of Range: (0.00 to 1000.00)"},
      {"edtEthHostname", "Scale", "Scale", "Character \"S\" is not valid for a hostname, should be [0-9a-z\\-]"},
      {"edtEthHostname", "", "", "Invalid length for hostname 0, should be between 1..64"},
      {"edtEthHostname", longName.c_str(), longestName.c_str(), ""},
  };
  for (const auto& c : cases) {
    prompter.Clear();
    // An answer is queued only for cases that expect a box, so that an unexpected box is left
    // unanswered and shows up in the recorded messages.
    if (*c.message) prompter.AnswerMessage(mrOk);
    TypeAndLeave(c.edit, QString::fromLatin1(c.text));
    if (c.shows) {
      EXPECT_EQ(Find<QLineEdit>(c.edit)->text(), c.shows) << c.edit << " " << c.text;
    }
    // An empty message string in the table means that no box at all is expected.
    const std::vector<QString> want = *c.message ? std::vector<QString>{c.message} : std::vector<QString>{};
    EXPECT_EQ(prompter.Messages(), want) << c.edit << " " << c.text;
  }
}

TEST_F(SettingsPages, TextSettingsRefuseWhatTheLineFormatCannotCarry) {
  auto* id = Find<QLineEdit>("EdtID");
  // Double quotes and semicolons are dropped as they are typed, so "a\"b;c" arrives as "abc".
  QTest::keyClicks(id, "a\"b;c");
  EXPECT_EQ(id->text(), "abc");
  // Inserted text that holds a refused character is rejected as a whole, not filtered: the edit
  // stays "abc".
  id->insert("\"pasted\"");
  EXPECT_EQ(id->text(), "abc");
  auto* rows = Find<QLineEdit>("EDtRows");
  rows->clear();
  // The rows field takes digits only, so the typed 'x' is dropped.
  QTest::keyClicks(rows, "1x2");
  EXPECT_EQ(rows->text(), "12");
}

TEST_F(SettingsPages, TheHeaderMemoShowsEveryHeaderAndHoldsSixLines) {
  model.PrintHeader = {"One", "", "", "", "", "Six"};
  pages.SettingsToControls(false);
  auto* memo = Find<QPlainTextEdit>("MemoHeader");
  // Empty headers keep their place as empty lines, so the memo always maps line n to
  // PrintHeader[n].
  EXPECT_EQ(memo->toPlainText(), "One\n\n\n\n\nSix");
  // A new line in a full memo costs its last line.
  prompter.AnswerMessage(mrOk);
  memo->setFocus();
  QTextCursor cursor(memo->document()->firstBlock());
  cursor.movePosition(QTextCursor::EndOfBlock);
  memo->setTextCursor(cursor);
  // Return at the end of the first line of a full six-line memo inserts an empty line, drops "Six"
  // from the end and raises the size message.
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(memo->toPlainText(), "One\n\n\n\n\n");
  prompter.AnswerMessage(mrOk);
  QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
  // A seven-line paste keeps the first six lines and raises the same message a second time.
  PasteInto(*memo, QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
  EXPECT_EQ(Find<QPlainTextEdit>("MemoHeader")->blockCount(), 6);
  EXPECT_EQ(prompter.Messages(), std::vector<QString>(2, "Maximum size = 6 lines x 30 characters"));
  pages.ControlsToSettings();
  // The sixth pasted line lands in PrintHeader[5]; the seventh, "7", is dropped.
  EXPECT_EQ(model.PrintHeader[5], "6");
}

// A field that cannot be stored fails the collection, which stops Save, Write and
// Print; a page change still stores the rest, so that nothing typed is lost.
TEST_F(SettingsPages, ABadRowCountFailsTheCollectionAndKeepsTheOldValue) {
  model.PrintRows = 4;
  pages.SettingsToControls(false);
  ClickSubPage("TSSerialSettings");
  TypeOver("EdtCols", "7");
  TypeOver("EDtRows", "");
  QTest::keyClick(Find<QLineEdit>("EDtRows"), Qt::Key_Backspace);
  prompter.AnswerMessage(mrOk);
  // The empty rows field makes the collection return false, yet the columns field that was edited
  // with it is still stored as 7.
  EXPECT_FALSE(pages.ControlsToSettings());
  EXPECT_EQ(model.PrintRows, 4);
  EXPECT_EQ(model.PrintColumns, 7);
  // The message names the field's caption and its page, followed by the reason the conversion
  // failed.
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{"\"Space Rows\" on the Serial Settings page: '' is not a valid integer value"});
  TypeOver("EDtRows", "9");
  // Once the field holds a number again, the collection succeeds and stores it.
  EXPECT_TRUE(pages.ControlsToSettings());
  EXPECT_EQ(model.PrintRows, 9);
}

TEST_F(SettingsPages, TheSerialPortInUseCannotBeEdited) {
  // SetWFP(1) marks port 1 as the one in use, so its controls must refuse edits.
  model.SetWFP(1);
  model.Ports[1].Baud = 5;
  pages.SettingsToControls(false);
  auto* tabs = Find<QTabBar>("tcSerial");
  auto* baud = Find<QComboBox>("cbBaud");
  ClickSubPage("TSSerialPorts");
  ClickTab(tabs, 1);
  Choose("cbBaud", 2);
  // Choosing on the port in use leaves both the box and the model at the earlier baud index 5.
  EXPECT_EQ(baud->currentIndex(), 5);
  EXPECT_EQ(model.Ports[1].Baud, 5);
  ClickTab(tabs, 0);
  Choose("cbBaud", 2);
  // On another port the choice is written to that port's record at once, without a call to
  // ControlsToSettings.
  EXPECT_EQ(model.Ports[0].Baud, 2);
}

TEST_F(SettingsPages, SetpointsAreShownAndStoredOneAtATime) {
  model.DecimalPoint = 1;
  model.Setpoints[2].Target = 1234;
  pages.SettingsToControls(false);
  auto* tabs = Find<QTabBar>("CtrlSetpoint");
  pages.LoadSetpoint(0);
  ClickSubPage("TSSetpoint");
  ClickTab(tabs, 2);
  // Target 1234 at DecimalPoint 1 is shown as "123.4".
  EXPECT_EQ(Find<QLineEdit>("EdtTarget")->text(), "123.4");
  TypeOver("EdtTarget", "99.9");
  Choose("CBxSetpType", 3);
  // Changing tabs stores the record that was on show (99.9 becomes 999 counts) and then loads
  // record 4, whose default target shows as "0.0".
  ClickTab(tabs, 4);
  EXPECT_EQ(model.Setpoints[2].Target, 999);
  EXPECT_EQ(model.Setpoints[2].Type, 3);
  EXPECT_EQ(model.Setpoints[4].Target, 0);
  EXPECT_EQ(Find<QLineEdit>("EdtTarget")->text(), "0.0");
  ClickTab(tabs, 2);
  EXPECT_EQ(Find<QLineEdit>("EdtTarget")->text(), "99.9");
}

// The shown setpoint record is only in the controls until it is stored: every way
// out of it must store it, or the typed value is gone.
TEST_F(SettingsPages, ATypedSetpointSurvivesEveryWayOutOfItsRecord) {
  const struct {
    const char* way;
    std::function<void()> leave;
    // The case's expected DecimalPoint afterwards: only the decimal point case moves it, by one
    // entry from 0 to 1.
    int decimals;  // of the record as shown afterwards
  } cases[] = {
      {"another sub-page and back", [this] { ClickSubPage("TSBuild"); ClickSubPage("TSSetpoint"); }, 0},
      {"another setpoint tab", [this] { ClickTab(Find<QTabBar>("CtrlSetpoint"), 4); }, 0},
      {"a decimal point change",
       [this] {
         auto* dp = Find<QComboBox>("CBxDP");
         dp->setFocus();
         QTest::keyClick(dp, Qt::Key_Down);
       },
       1},
      {"a decimal character change", [this] { pages.SetDecimalChar(u','); pages.RefreshScaledFields(); }, 0},
  };
  for (const auto& c : cases) {
    // Each case starts again from a default model and the '.' character, so no case depends on the
    // one before it.
    model = Tdata7400();
    pages.SetDecimalChar(u'.');
    pages.SettingsToControls(false);
    pages.LoadSetpoint(0);
    ClickSubPage("TSBuild");
    ClickSubPage("TSSetpoint");
    ClickTab(Find<QTabBar>("CtrlSetpoint"), 2);
    TypeOver("EdtTarget", "77");
    c.leave();
    // The typed 77 at DecimalPoint 0 must reach record 2 as 77 counts, whichever way the record
    // was left, including when the decimal point changes as it is left.
    EXPECT_EQ(model.Setpoints[2].Target, 77) << c.way;
    EXPECT_EQ(model.DecimalPoint, c.decimals) << c.way;
  }
}

// A setpoint value its line cannot carry is refused with one box, and its record
// stays on show with the typed text, to be mended.
TEST_F(SettingsPages, ASetpointValueOutOfRangeKeepsItsRecordOnShow) {
  pages.SettingsToControls(false);
  pages.LoadSetpoint(0);
  ClickSubPage("TSSetpoint");
  auto* tabs = Find<QTabBar>("CtrlSetpoint");
  ClickTab(tabs, 2);
  TypeOver("EdtTarget", "-123456");
  prompter.AnswerMessage(mrOk);
  // A real mouse click on tab 4 is used, so that the tab bar's own refusal of the change is
  // exercised.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
  EXPECT_EQ(prompter.Messages(),
            std::vector<QString>{"\"Target\" on the Setpoints page: Out of Range: (-99999 to 999999)"});
  // The refused switch keeps tab 2 current, keeps the typed text for correction and leaves the
  // stored target at 0.
  EXPECT_EQ(tabs->currentIndex(), 2);
  EXPECT_EQ(Find<QLineEdit>("EdtTarget")->text(), "-123456");
  EXPECT_EQ(model.Setpoints[2].Target, 0);
  // -99999 is the lower limit itself and is accepted, so the next tab change stores it.
  TypeOver("EdtTarget", "-99999");
  ClickTab(tabs, 4);
  EXPECT_EQ(model.Setpoints[2].Target, -99999);
}

TEST_F(SettingsPages, EachSetpointTabShowsWhetherItsStoredRecordIsInUse) {
  auto* tabs = Find<TSetpointTabBar>("CtrlSetpoint");
  auto used = [tabs] {
    std::vector<int> in;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->Used(i)) in.push_back(i);
    return in;
  };
  model.Setpoints[1].Type = 2;
  model.Setpoints[6].Type = 11;
  pages.SettingsToControls(false);  // as after a read or an opened file
  pages.LoadSetpoint(0);
  // Records whose type is not 0 (here 2 and 11) are marked in use, taken from the stored model
  // rather than the shown controls.
  EXPECT_EQ(used(), (std::vector<int>{1, 6}));

  ClickSubPage("TSSetpoint");
  auto* type = Find<QComboBox>("CBxSetpType");
  type->setFocus();
  // Moving record 0's type off its first entry marks its tab at once, before the record is stored.
  QTest::keyClick(type, Qt::Key_Down);
  EXPECT_EQ(used(), (std::vector<int>{0, 1, 6}));

  // After the model is reset to default setpoints and refilled, no tab stays marked.
  model.Setpoints = {};
  pages.SettingsToControls(false);
  pages.LoadSetpoint(0);
  EXPECT_EQ(used(), std::vector<int>{});
}

TEST_F(SettingsPages, HostNameEditsTakeLettersAndEnterLeavesThemAsTyped) {
  model.DecimalPoint = 2;
  model.Dhcp = false;
  pages.SettingsToControls(false);
  ClickSubPage("tsEthernet");
  const struct {
    const char* edit;
    const char* typed;
  } cases[] = {
      {"edtEthHostname", "scale-2"},
      {"edtEthHostname", "abc"},
      {"edtEthSearchDomain", "plant.example"},
  };
  for (const auto& c : cases) {
    TypeOver(c.edit, c.typed);
    // Return must leave the text exactly as typed: a host name is not reformatted as a number and
    // raises no message.
    QTest::keyClick(Find<QLineEdit>(c.edit), Qt::Key_Return);
    EXPECT_EQ(Find<QLineEdit>(c.edit)->text(), QString::fromLatin1(c.typed)) << c.edit;
  }
  // Moving focus off the last edit leaves it before collecting; HostName then holds the last name
  // typed, "abc".
  Find<QLineEdit>("EdtID")->setFocus();
  pages.ControlsToSettings();
  EXPECT_EQ(model.HostName, "abc");
  EXPECT_EQ(model.SearchDomain, "plant.example");
  EXPECT_TRUE(prompter.Messages().empty());
}

// A change of the decimal character redraws the scaled fields only; whatever was
// typed and not yet stored stays, in the scaled fields with the new character.
TEST_F(SettingsPages, ADecimalRefreshKeepsWhatWasTypedInEveryField) {
  const struct {
    const char* page;
    const char* edit;
    const char* typed;
    const char* shows;
  } cases[] = {
      {"TSSerialSettings", "EdtMbPort", "1502", "1502"},
      {"TSAnalog", "EdtAnlZero", "123", "123"},
      {"TSAnalog", "EdtAnlSpan", "4567", "4567"},
      {"TSSerialNet", "edtSerialNetPort", "4001", "4001"},
      {"TSSerialNet", "edtUdpDest1", "5001", "5001"},
      {"TSSetpOpt", "EdtSetpJogOn", "250", "250"},
      {"TSBuild", "EdtFS1", "15", "15,00"},
  };
  for (const auto& c : cases) {
    model = Tdata7400();
    // Only FS1 is a scaled field here; the rest are plain numbers that a refresh must not reformat
    // or reset to the model's value.
    model.DecimalPoint = 2;
    model.FullScale1 = 3000;
    model.JogOnTime = 100;
    model.ModbusPort = 502;
    pages.SetDecimalChar(u'.');
    pages.SettingsToControls(false);
    pages.LoadSetpoint(0);
    ClickSubPage(c.page);
    TypeOver(c.edit, c.typed);
    pages.SetDecimalChar(u',');
    pages.RefreshScaledFields();
    EXPECT_EQ(Find<QLineEdit>(c.edit)->text(), QString::fromLatin1(c.shows)) << c.edit;
  }
  // The last case left "15" typed in FS1; the refresh stored it at two decimals as 1500 counts in
  // place of the earlier 3000.
  EXPECT_EQ(model.FullScale1, 1500);
}

TEST_F(SettingsPages, ADecimalRefreshKeepsATypedCalibrationWeightOutOfTheModel) {
  // The calibration weight edit belongs to the caller, not the pages; it is handed in through
  // SetCalibrationEdits, and its scaling follows DecimalPoint.
  auto* calWeight = new QLineEdit(&pages);
  calWeight->setObjectName(QStringLiteral("EdtCalWeight"));
  calWeight->show();
  pages.SetCalibrationEdits(nullptr, nullptr, calWeight);
  model.DecimalPoint = 2;
  pages.SetDecimalChar(u'.');
  pages.SettingsToControls(false);
  TypeOver("EdtCalWeight", "12.5");
  pages.SetDecimalChar(u',');
  pages.RefreshScaledFields();
  // The refresh redraws it with two decimals and the new character, but stores nothing in the
  // model.
  EXPECT_EQ(calWeight->text(), "12,50");
  EXPECT_EQ(model.CalWeight, Tdata7400().CalWeight);
}

TEST_F(SettingsPages, DirectMilliVoltsPerVoltAreReadAsNumbersRoundedHalfToEven) {
  QLineEdit zero, span;
  pages.SetCalibrationEdits(&zero, &span, nullptr);
  pages.SettingsToControls(false);
  const struct {
    QChar decimalChar;
    const char* typed;
    // Values are stored as mV/V times 10000, rounded half to even: 0.00025 gives 2.5 and becomes
    // 2, 0.00035 gives 3.5 and becomes 4, and -0.12345 gives -1234.5 and becomes -1234.
    int32_t stored;  // the model's value before is 7
    const char* message;
  } cases[] = {
      {u'.', "1.23456", 12346, ""},
      {u'.', "0.00025", 2, ""},
      {u'.', "0.00035", 4, ""},
      {u'.', "0.00015", 2, ""},
      {u'.', "0.00305", 30, ""},
      {u'.', "-0.12345", -1234, ""},
      {u',', "0,5", 5000, ""},
      {u'.', "abc", 7, "'abc' is not a valid floating point value"},
      {u'.', "", 7, "'' is not a valid floating point value"},
      {u'.', "999999", 7, "'999999' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    prompter.Clear();
    if (*c.message) prompter.AnswerMessage(mrOk);
    model.DirectZero = 7;
    model.DirectSpan = 5;
    pages.SetDecimalChar(c.decimalChar);
    zero.clear();
    QTest::keyClicks(&zero, c.typed);
    // The span always holds a valid "0.0002" in the current decimal character, so it is stored as
    // 2 even when the zero field fails.
    span.setText(QStringLiteral("0") + c.decimalChar + QStringLiteral("0002"));
    pages.ControlsToSettings();
    EXPECT_EQ(model.DirectZero, c.stored) << c.typed;
    // The stored value of 2 shows that a failed field does not stop the fields after it from being
    // stored.
    EXPECT_EQ(model.DirectSpan, 2) << "the other field is stored either way";
    const std::vector<QString> want = *c.message ? std::vector<QString>{c.message} : std::vector<QString>{};
    EXPECT_EQ(prompter.Messages(), want) << c.typed;
  }
}

TEST_F(SettingsPages, TheMacAddressShowsInItsSixPartsOrWholeInTheFirst) {
  const struct {
    const char* mac;
    std::vector<QString> parts;
  } cases[] = {
      {"00:90:4c:0a:1b:2c", {"00", "90", "4c", "0a", "1b", "2c"}},
      {"00904C0A1B2C", {"00904C0A1B2C", "", "", "", "", ""}},
  };
  // A MAC with ':' separators fills the six parts in order; any other text goes whole into the
  // first part and the other five are left empty.
  for (const auto& c : cases) EXPECT_EQ(MacPartsShown(c.mac), c.parts) << c.mac;
}

// Each field carries its caption; the serial port boxes have none, their items
// say what they are, nor have the later parts of a split address.
// Keys as X11 delivers them: Delete carries the text 0x7F, Alt or Super with a key
// carries the key's character.
TEST_F(SettingsPages, DeleteEditsANumberFieldAndAltOrSuperTypeNothing) {
  const struct {
    Qt::Key key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
    // The cursor sits after the first character of "4000": Delete removes the 0 that follows it,
    // Backspace removes the 4, plain 5 is inserted, and Alt or Meta with 5 is ignored.
    const char* after;  // from "4000", the cursor after the 4
  } cases[] = {
      {Qt::Key_Delete, "\x7f", Qt::NoModifier, "400"},
      {Qt::Key_Backspace, "\b", Qt::NoModifier, "000"},
      {Qt::Key_5, "5", Qt::AltModifier, "4000"},
      {Qt::Key_5, "5", Qt::MetaModifier, "4000"},
      {Qt::Key_5, "5", Qt::NoModifier, "45000"},
  };
  for (const auto& c : cases) {
    TypeOver("EdtFS1", "4000");
    auto* edit = Find<QLineEdit>("EdtFS1");
    edit->setCursorPosition(1);
    // sendKeyEvent passes the key's text explicitly, so that the 0x7F text that Delete carries is
    // delivered as X11 would send it.
    QTest::sendKeyEvent(QTest::KeyAction::Click, edit, c.key, QString::fromLatin1(c.text), c.modifiers);
    EXPECT_EQ(edit->text(), c.after) << c.key << " " << c.modifiers;
  }
  // The header box's line limit is for typed characters, not for Delete.
  auto* memo = Find<QPlainTextEdit>("MemoHeader");
  memo->setFocus();
  QTest::keyClicks(memo, QString(30, u'x'));
  QTest::keyClick(memo, Qt::Key_Home);
  // Delete at the start of a full 30-character line shortens it to 29 characters and must not
  // raise the size message.
  QTest::sendKeyEvent(QTest::KeyAction::Click, memo, Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
  EXPECT_EQ(memo->toPlainText(), QString(29, u'x'));
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(SettingsPages, EveryFieldCarriesItsCaptionForAssistiveTechnology) {
  EXPECT_EQ(UncaptionedFields(pages), QStringList());
  EXPECT_EQ(Caption(*Find<QComboBox>("cbSerialUse")), "Port use");
  EXPECT_EQ(Caption(*Find<QComboBox>("cbDtrEn")), "DTR");
  EXPECT_EQ(Caption(*Find<QLineEdit>("EdtFS1")), "Full Scale 1");
  EXPECT_EQ(Caption(*Find<QComboBox>("CBxUnits")), "Units");
  EXPECT_EQ(Caption(*Find<QLineEdit>("edtEthAddr1")), "IP Address");
  // Each part of an address is told apart from the others.
  EXPECT_EQ(AccessibleName(*Find<QLineEdit>("edtEthAddr2")), "IP Address, part 2");
  // The later parts of an address take the caption of the whole field plus a part number, so that
  // each part is told apart.
  EXPECT_EQ(AccessibleName(*Find<QLineEdit>("edtDest2IP4")), "UDP Destination 2 Address, part 4");
  EXPECT_EQ(AccessibleName(*Find<QLineEdit>("edtEthMAC6")), "MAC Address, part 6");
}

}  // namespace
