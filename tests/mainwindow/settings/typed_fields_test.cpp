// What a technician types or pastes into the fields of either program's settings
// pages: a text field refuses, as it comes, what its settings line cannot carry
// and says why at the field; Tab leaves the header box; a number field that holds
// no number is refused when the pages are stored, never stored as 0.
#include <QApplication>
#include <QPlainTextEdit>
#include <QToolTip>

#include "mainwindow/settings/settingspages.h"
#include "mainwindow/settings/settingspages840.h"
#include "protocol/database.h"
#include "protocol/database840.h"
#include "tests/mainwindow/settings/pages_fixture.h"
#include "tests/support/person_input.h"

namespace {

struct W830 {
  using Pages = TSettingsPages;
  using Model = w830::Tdata7400;
};
struct W840 {
  using Pages = w840::TSettingsPages;
  using Model = w840::Tdata7400;
};

template <class Program>
class TypedFields : public TPagesTest<typename Program::Pages, typename Program::Model> {
 protected:
  using Base = TPagesTest<typename Program::Pages, typename Program::Model>;
  void SetUp() override {
    Base::SetUp();
    this->pages.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&this->pages));
    this->pages.SettingsToControls(false);
  }
  // Clicks into the field on its sub-page and empties it.
  void ClickIntoEmptied(QWidget& field) {
    auto* subPages = this->template Find<QTabWidget>("PgCSettings");
    for (int i = 0; i < subPages->count(); ++i)
      if (subPages->widget(i)->isAncestorOf(&field)) this->ClickTab(subPages->tabBar(), i);
    QTest::mouseClick(field.focusProxy() ? field.focusProxy() : &field, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Backspace);
  }
  static QString Text(QWidget& field) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&field)) return memo->toPlainText();
    return static_cast<QLineEdit&>(field).text();
  }
};

using Programs = ::testing::Types<W830, W840>;
TYPED_TEST_SUITE(TypedFields, Programs);

TYPED_TEST(TypedFields, TabAndShiftTabLeaveTheHeaderBox) {
  auto* memo = this->template Find<QPlainTextEdit>("MemoHeader");
  this->ClickIntoEmptied(*memo);
  QTest::keyClicks(memo, "AB");
  QTest::keyClick(memo, Qt::Key_Tab);
  QWidget* next = QApplication::focusWidget();
  EXPECT_NE(next, memo);
  EXPECT_EQ(memo->toPlainText(), "AB");
  QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), memo);
  EXPECT_EQ(memo->toPlainText(), "AB");
}

// Each text field, typed into key by key and pasted into: a character beyond
// Latin-1 (Cyrillic, an emoji of two UTF-16 halves), a double quote and a
// semicolon are refused with the note; a Latin-1 letter is taken.
TYPED_TEST(TypedFields, TextFieldsRefuseWhatTheirLineCannotCarry) {
  const QString note = QStringLiteral("Only Latin-1 characters, without \" or ;, can be sent to the indicator");
  const struct {
    const char* name;
    QString input;
    bool taken;
  } inputs[] = {
      {"Cyrillic", QStringLiteral("\u0412\u0435\u0441"), false},
      {"emoji", QStringLiteral("\U0001F600"), false},
      {"quote", QStringLiteral("\""), false},
      {"semicolon", QStringLiteral(";"), false},
      {"tab", QStringLiteral("\t"), false},
      {"Latin-1", QStringLiteral("\u00f6\u00df"), true},
  };
  // The host name last: leaving it checks it as a host name.
  for (const char* fieldName : {"EdtID", "EdtPFmt", "EdtAFmt", "MemoHeader", "edtEthHostname"}) {
    QWidget& field = *this->template Find<QWidget>(fieldName);
    for (const auto& in : inputs) {
      for (const bool paste : {false, true}) {
        const std::string what = std::string(fieldName) + ", " + in.name + (paste ? " pasted" : " typed");
        this->ClickIntoEmptied(field);
        QToolTip::hideText();
        QTest::keyClicks(&field, "ab");
        if (paste) {
          PasteInto(field, in.input);
        } else if (in.input != QStringLiteral("\t")) {
          // One key for each character, as the keyboard sends it with its text.
          for (qsizetype i = 0; i < in.input.size(); i += QChar::isHighSurrogate(in.input[i].unicode()) ? 2 : 1)
            QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown,
                                in.input.mid(i, QChar::isHighSurrogate(in.input[i].unicode()) ? 2 : 1), Qt::NoModifier);
        } else {
          continue;  // Tab moves on: the header test shows it
        }
        QTest::keyClicks(QApplication::focusWidget(), "c");
        EXPECT_EQ(this->Text(field), in.taken ? QStringLiteral("ab") + in.input + 'c' : QStringLiteral("abc")) << what;
        EXPECT_EQ(QToolTip::text(), in.taken ? QString() : note) << what;
      }
    }
  }
  EXPECT_TRUE(this->prompter.Messages().empty());
}

// Full scale emptied, pasted over with letters or an exponent, or below its
// minimum: the pages are not stored, the one box says the field's range, and the
// model keeps its value.
TYPED_TEST(TypedFields, AFullScaleThatHoldsNoNumberIsRefusedWithItsRange) {
  this->model.DecimalPoint = 2;
  this->model.FullScale1 = 3000;
  this->pages.SettingsToControls(false);
  const struct {
    const char* text;
    bool pasted;
  } cases[] = {{"", false}, {"abc", true}, {"1e1", true /* needs the strict decimal reader */}, {"0.5", false}};
  auto* fs1 = this->template Find<QLineEdit>("EdtFS1");
  for (const auto& c : cases) {
    this->ClickIntoEmptied(*fs1);
    if (c.pasted)
      PasteInto(*fs1, QString::fromLatin1(c.text));
    else
      QTest::keyClicks(fs1, c.text);
    this->prompter.Clear();
    this->prompter.AnswerMessage(mrOk);
    EXPECT_FALSE(this->pages.StorePages()) << c.text;
    EXPECT_EQ(this->prompter.Messages(),
              std::vector<QString>{"\"Full Scale 1\" on the Build page: Out of Range: (1.00 to 9999.99)"})
        << c.text;
    EXPECT_EQ(this->model.FullScale1, 3000) << c.text;
    EXPECT_EQ(fs1->text(), QString::fromLatin1(c.text)) << "the text stays to be mended";
  }
}

// The additive tare goes up to the full scale of the weigh mode's last range, as
// the page shows it: beyond it the pages are not stored.
TYPED_TEST(TypedFields, AnAdditiveTareAboveTheFullScaleIsRefused) {
  this->model.DecimalPoint = 2;
  this->model.WeighMode = 1;
  this->model.FullScale1 = 3000;
  this->model.FullScale2 = 6000;
  this->model.TareMax = 100;
  this->pages.SettingsToControls(false);
  auto* tare = this->template Find<QLineEdit>("edtAddTare");
  this->ClickIntoEmptied(*tare);
  QTest::keyClicks(tare, "60.01");
  this->prompter.AnswerMessage(mrOk);
  EXPECT_FALSE(this->pages.StorePages());
  EXPECT_EQ(this->prompter.Messages(),
            std::vector<QString>{"\"Additive Tare Limit\" on the Build page: Out of Range: (0.00 to 60.00)"});
  EXPECT_EQ(this->model.TareMax, 100);
  this->ClickIntoEmptied(*tare);
  QTest::keyClicks(tare, "60");
  EXPECT_TRUE(this->pages.StorePages());
  EXPECT_EQ(this->model.TareMax, 6000);
}

}  // namespace
