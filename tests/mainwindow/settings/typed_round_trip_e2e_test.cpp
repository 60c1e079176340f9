// What a technician types on the settings pages of both programs, with the real
// main window against the simulated indicator: Latin-1 text beyond ASCII reaches
// the file, the report and the indicator as the page shows it, character for
// character; a full scale emptied or pasted over with letters is refused at Save,
// Write and Print with its range, and nothing is saved, sent or printed.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

#include "mainwindow/settings/settingspagescore.h"
#include "tests/mainwindow/fixture/viewer_fixture.h"
#include "tests/support/person_input.h"

namespace {

class TypedRoundTrip : public TViewerFixture, public ::testing::WithParamInterface<const TViewerProgram*> {
 protected:
  TypedRoundTrip() : TViewerFixture(*GetParam()) {}

  QWidget& Field(const char* name) { return Control<QWidget>(window->SettingsPages(), name); }
  // Clicks the sub-page that holds the field, then into the field, and empties it.
  void ClickIntoEmptied(const char* name) {
    QWidget& field = Field(name);
    auto& subPages = Control<QTabWidget>(window->SettingsPages(), "PgCSettings");
    for (int i = 0; i < subPages.count(); ++i) {
      if (!subPages.widget(i)->isAncestorOf(&field)) continue;
      QTabBar* tabs = subPages.tabBar();
      QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, tabs->mapTo(window.get(), tabs->tabRect(i).center()));
    }
    QTest::mouseClick(&field, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, kWaitMs)) << name;
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Backspace);
  }
  // Key by key, each with the text the keyboard sends for it.
  void Type(const char* name, const QString& text) {
    ClickIntoEmptied(name);
    for (const QChar c : text)
      QTest::sendKeyEvent(QTest::Click, &Field(name), Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  bool FileHolds(const QString& path, const QByteArray& line) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(line + '\r');
  }
  void AnswerWrite() {
    AnswerTraffic();
    AnswerTraffic();
  }
};

TEST_P(TypedRoundTrip, Latin1TextIsTheSameOnThePageInTheFileTheReportAndTheIndicator) {
  ConnectReadAndShowTheSettings();
  const QString id = QStringLiteral("Gr\u00f6\u00dfe 5\u00b0");
  const QString header = QStringLiteral("Joe's Waage Nr\u00b01");
  Type("EdtID", id);
  Type("MemoHeader", header);
  EXPECT_EQ(static_cast<QLineEdit&>(Field("EdtID")).text(), id);
  EXPECT_EQ(static_cast<QPlainTextEdit&>(Field("MemoHeader")).toPlainText(), header);

  const QString file = exe.Path(QStringLiteral("bay.vis"));
  prompter.AnswerFile(file);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(FileHolds(file, "PST1,\"Joe's Waage Nr\xb0" "1\""));
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("IDN\"Gr\xf6\xdf" "e 5\xb0\""));

  const QStringList report = Report();
  EXPECT_TRUE(report.front().endsWith(QStringLiteral("ID: ") + id)) << report.front().toStdString();
  EXPECT_EQ(report.filter(QStringLiteral("Header: ") + header).size(), 1);

  AnswerWrite();
  Control<QAction>(*window, "WriteSettings1").trigger();
  EXPECT_EQ(indicator.Setting("PST1"), "PST1,\"Joe's Waage Nr\xb0" "1\"");
  EXPECT_EQ(indicator.Setting("IDN").substr(0, 13), "IDN\"Gr\xf6\xdf" "e 5\xb0\"");
  EXPECT_TRUE(window->InSync());
  EXPECT_TRUE(prompter.Messages().empty());
}

// A file saved as UTF-8 by an editor, without the mark as most do: its letters
// load as typed, not as the two Latin-1 characters of each.
TEST_P(TypedRoundTrip, AFileSavedAsUtf8OpensWithItsLetters) {
  prompter.AnswerFile(exe.Write(QStringLiteral("utf8.vis"), "IDN\"Gr\xC3\xB6\xC3\x9F" "e\"\nADR5\n"));
  Control<QAction>(*window, "Open1").trigger();
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_EQ(window->WorkingData().InstrumentID, "Gr\xf6\xdf" "e");
  EXPECT_EQ(window->WorkingData().Address, 5);
  ShowPage("TSSettings");
  EXPECT_EQ(static_cast<QLineEdit&>(Field("EdtID")).text(), QStringLiteral("Gr\u00f6\u00dfe"));
}

TEST_P(TypedRoundTrip, AFullScaleWithoutANumberStopsSaveWriteAndPrint) {
  ConnectReadAndShowTheSettings();
  ASSERT_EQ(window->WorkingData().DecimalPoint, 0);
  const QString file = exe.Path(QStringLiteral("scale.vis"));
  const QString pdf = exe.Path(QStringLiteral("report.pdf"));
  const std::vector<TStoringAction> actions = StoringActionsAnsweringOneBox(file, pdf);
  const std::vector<QString> refused{QStringLiteral("\"Full Scale 1\" on the Build page: Out of Range: (100 to 999999)")};
  for (const bool pasted : {false, true}) {
    ClickIntoEmptied("EdtFS1");
    if (pasted) PasteInto(Field("EdtFS1"), QStringLiteral("abc"));
    for (const auto& a : actions) {
      prompter.Clear();
      a.act();
      EXPECT_EQ(prompter.Messages(), refused) << a.name << (pasted ? " pasted" : " emptied");
    }
    EXPECT_EQ(static_cast<QLineEdit&>(Field("EdtFS1")).text(), pasted ? "abc" : "");
  }
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_TRUE(SentCommands().empty());
  EXPECT_TRUE(window->InSync());
}

// Zero Band left holding no number: leaving the Settings page tells of it once, by
// name. Save, Write and Print from the Display page each stop with one box that
// names the field and its page, and bring the Settings page back with the field's
// sub-page shown, the field focused and holding what was typed.
TEST_P(TypedRoundTrip, ARefusalAwayFromTheFieldNamesItAndBringsTheTechnicianToIt) {
  ConnectReadAndShowTheSettings();
  auto& pages = Control<QTabWidget>(window->SettingsPages(), "PgCSettings");
  auto& main = Control<QTabWidget>(*window, "PgCMain");
  QWidget& field = Field("EdtZband");
  QWidget* page = nullptr;
  for (int i = 0; i < pages.count(); ++i)
    if (pages.widget(i)->isAncestorOf(&field)) page = pages.widget(i);
  ASSERT_NE(page, nullptr);
  QString caption;
  for (const QLabel* label : window->SettingsPages().findChildren<QLabel*>())
    if (label->buddy() == &field) caption = label->text().remove(u'&');
  const QString named = QStringLiteral("\"%1\" on the %2 page: Out of Range: (0 to 999999)")
                            .arg(caption, pages.tabText(pages.indexOf(page)).remove(u'&'));
  Type("EdtZband", QStringLiteral("12.3.4"));
  prompter.AnswerMessage(mrOk);
  QTest::mouseClick(main.tabBar(), Qt::LeftButton, {}, main.tabBar()->tabRect(main.indexOf(&Control<QWidget>(*window, "TSDisplay"))).center());
  ASSERT_EQ(main.currentWidget(), &Control<QWidget>(*window, "TSDisplay"));
  EXPECT_EQ(prompter.Messages(), std::vector<QString>{named});

  const QString file = exe.Path(QStringLiteral("refused.vis"));
  const QString pdf = exe.Path(QStringLiteral("refused.pdf"));
  for (const auto& a : StoringActionsAnsweringOneBox(file, pdf)) {
    if (main.currentWidget() != &Control<QWidget>(*window, "TSDisplay")) {
      prompter.AnswerMessage(mrOk);
      ShowPage("TSDisplay");
    }
    prompter.Clear();
    a.act();
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{named}) << a.name;
    EXPECT_EQ(main.currentWidget(), &Control<QWidget>(*window, "TSSettings")) << a.name;
    EXPECT_EQ(pages.currentWidget(), page) << a.name;
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, kWaitMs)) << a.name;
    EXPECT_EQ(static_cast<QLineEdit&>(field).text(), "12.3.4") << a.name;
  }
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_FALSE(WireHas("TDD1")) << Wire();
  EXPECT_FALSE(WireHas("ZST")) << Wire();
  EXPECT_TRUE(window->InSync());
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TypedRoundTrip, ::testing::Values(&kW830Program, &kW840Program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
