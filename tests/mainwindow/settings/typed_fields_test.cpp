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
  static constexpr const char* kPortField = "edtSerialNetPort";
};
struct W840 {
  using Pages = w840::TSettingsPages;
  using Model = w840::Tdata7400;
  static constexpr const char* kPortField = "edtSerial5Port";
};

enum class TInput { kKeys, kPaste, kInputMethod };

// Into the focused field as a person puts it there: key by key with the text each
// key sends, by Ctrl+V, or committed by an input method with no key at all.
void Put(QWidget& field, TInput how, const QString& text) {
  switch (how) {
    case TInput::kKeys:
      for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString(c), Qt::NoModifier);
      return;
    case TInput::kPaste: PasteInto(field, text); return;
    case TInput::kInputMethod: CommitByInputMethod(field, text); return;
  }
}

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
    // As the box holds it: a no-break space stays one.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&field)) return memo->document()->toRawText();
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

// Every kind of number field, fed by keys, a paste and an input method and then
// left by Tab: a number is kept (blanks around it dropped, rounded half to even to
// the field's decimals); text that is no number stays as typed, is refused with the
// field's range, keeps the focus and is never stored.
TYPED_TEST(TypedFields, ANumberFieldKeepsANumberAndRefusesAnyOtherTextAtTheField) {
  const QString port = QString::fromLatin1(TypeParam::kPortField);
  const struct {
    QString field;
    QChar decimalChar;
    TInput how;
    QString input;
    QString shows;
    QString refusal;  // empty: the number is kept
    int32_t stored;
  } cases[] = {
      {"EdtZband", u'.', TInput::kKeys, "12.3.4", "12.3.4", "Out of Range: (0 to 999999)", 0},
      {"EdtZband", u'.', TInput::kPaste, "1,500", "1,500", "Out of Range: (0 to 999999)", 0},
      {"EdtZband", u'.', TInput::kKeys, "5 ", "5", "", 5},
      {"EdtZband", u'.', TInput::kPaste, " 30.7", "31", "", 31},
      {"EdtZband", u'.', TInput::kKeys, "29.5", "30", "", 30},
      {"EdtZband", u'.', TInput::kInputMethod, QStringLiteral("\u0107\u00e9\u20ac\u0153"),
       QStringLiteral("\u0107\u00e9\u20ac\u0153"), "Out of Range: (0 to 999999)", 0},
      {"edtAddTare", u',', TInput::kKeys, "1.500,5", "1.500,5", "Out of Range: (0 to 999999)", 0},
      {"edtAddTare", u',', TInput::kKeys, "1500,5", "1500", "", 1500},
      // A whole-number field takes no decimal character: the key is swallowed, and
      // pasted it is refused.
      {port, u'.', TInput::kKeys, "10.001", "10001", "", 10001},
      {port, u'.', TInput::kPaste, "10.1", "10.1", "Out of Range: (0 to 65535)", 0},
      {port, u'.', TInput::kInputMethod, "10,1", "10,1", "Out of Range: (0 to 65535)", 0},
  };
  for (const auto& c : cases) {
    const std::string what = c.field.toStdString() + " " + c.input.toStdString();
    this->model = typename TypeParam::Model();
    this->model.FullScale1 = 999999;
    this->pages.SetDecimalChar(c.decimalChar);
    this->pages.SettingsToControls(false);
    auto& field = *this->pages.template findChild<QLineEdit*>(c.field);
    this->ClickIntoEmptied(field);
    Put(field, c.how, c.input);
    this->prompter.Clear();
    if (!c.refusal.isEmpty()) this->prompter.AnswerMessage(mrOk);
    QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_EQ(field.text(), c.shows) << what;
    EXPECT_EQ(this->prompter.Messages(), c.refusal.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.refusal})
        << what;
    EXPECT_EQ(field.hasFocus(), !c.refusal.isEmpty()) << what;

    this->prompter.Clear();
    if (!c.refusal.isEmpty()) this->prompter.AnswerMessage(mrOk);
    EXPECT_EQ(this->pages.StorePages(), c.refusal.isEmpty()) << what;
    EXPECT_EQ(field.text(), c.shows) << what;
    const typename TypeParam::Model factory;
    if (c.field == "EdtZband") {
      EXPECT_EQ(this->model.ZeroBand, c.refusal.isEmpty() ? c.stored : factory.ZeroBand) << what;
    } else if (c.field == "edtAddTare") {
      EXPECT_EQ(this->model.TareMax, c.refusal.isEmpty() ? c.stored : factory.TareMax) << what;
    }
  }
}

// An address part takes digits that keep it within 0 to 255, however they come:
// anything else is refused as it comes, with the note at the field, and the
// address stored is the one the parts show.
TYPED_TEST(TypedFields, AnAddressPartTakesOnlyItsDigits) {
  const QString note = QStringLiteral("An address part is a number from 0 to 255");
  const struct {
    TInput how;
    QString input;
    QString shows;
  } cases[] = {
      {TInput::kKeys, "1O0", "10"},       {TInput::kKeys, "-5", "5"},       {TInput::kKeys, "1 6", "16"},
      {TInput::kKeys, "256", "25"},       {TInput::kPaste, "1O0", ""},      {TInput::kPaste, "0x1", ""},
      {TInput::kInputMethod, "1O0", ""},  {TInput::kPaste, "192", "192"},
  };
  this->model.Dhcp = 0;
  this->model.IPAddress = "10.0.0.2";
  this->pages.SettingsToControls(false);
  auto* part = this->template Find<QLineEdit>("edtEthAddr1");
  for (const auto& c : cases) {
    this->ClickIntoEmptied(*part);
    QToolTip::hideText();
    Put(*part, c.how, c.input);
    EXPECT_EQ(part->text(), c.shows) << c.input.toStdString();
    EXPECT_EQ(QToolTip::text(), c.shows == c.input ? QString() : note) << c.input.toStdString();
  }
  EXPECT_TRUE(this->pages.StorePages());
  EXPECT_EQ(this->model.IPAddress, "192.0.0.2");
  this->ClickIntoEmptied(*part);
  this->prompter.AnswerMessage(mrOk);
  EXPECT_FALSE(this->pages.StorePages());
  EXPECT_EQ(this->prompter.Messages(),
            std::vector<QString>{QStringLiteral("\"%1\" on the Ethernet page: An address needs a number in each of its four parts")
                                     .arg(part->accessibleName())});
  EXPECT_EQ(this->model.IPAddress, "192.0.0.2");
  EXPECT_TRUE(part->hasFocus());
}

// Text fields and the header take nothing their line cannot carry, however it comes:
// an input method's commit, a C1 control character; a no-break space is kept as it
// is, and Shift+Enter starts a header line as Enter does.
TYPED_TEST(TypedFields, TextAndHeaderRefuseWhatComesByAnyWayAndStoreWhatTheyShow) {
  const QString note = QStringLiteral("Only Latin-1 characters, without \" or ;, can be sent to the indicator");
  const struct {
    const char* field;
    TInput how;
    QString input;
    QString shows;
    bool noted;
  } cases[] = {
      {"EdtID", TInput::kInputMethod, QStringLiteral("\u0107\u00e9\u20ac\u0153"), "ab", true},
      {"EdtID", TInput::kInputMethod, QStringLiteral("\u00e9"), QStringLiteral("ab\u00e9"), false},
      // The line edit drops a control character's key by itself.
      {"EdtID", TInput::kKeys, QStringLiteral("I\u0085D"), "abID", false},
      {"EdtID", TInput::kPaste, QStringLiteral("I\u0085D"), "ab", true},
      {"EdtID", TInput::kPaste, QStringLiteral("a\u00a0b"), QStringLiteral("aba\u00a0b"), false},
      {"MemoHeader", TInput::kInputMethod, QStringLiteral("\u0107\u00e9\u20ac\u0153"), "ab", true},
      {"MemoHeader", TInput::kKeys, QStringLiteral("I\u0085D"), "abID", true},
      {"MemoHeader", TInput::kPaste, QStringLiteral("a\u00a0b"), QStringLiteral("aba\u00a0b"), false},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.field) + " " + c.input.toStdString();
    QWidget& field = *this->template Find<QWidget>(c.field);
    this->ClickIntoEmptied(field);
    QTest::keyClicks(&field, "ab");
    QToolTip::hideText();
    Put(field, c.how, c.input);
    EXPECT_EQ(this->Text(field), c.shows) << what;
    EXPECT_EQ(QToolTip::text(), c.noted ? note : QString()) << what;
    EXPECT_TRUE(this->pages.StorePages()) << what;
    const std::string stored = std::string(c.field) == "EdtID" ? this->model.InstrumentID : this->model.PrintHeader[0];
    EXPECT_EQ(stored, c.shows.toLatin1().toStdString()) << what;
  }
  EXPECT_TRUE(this->prompter.Messages().empty());

  auto* memo = this->template Find<QPlainTextEdit>("MemoHeader");
  this->ClickIntoEmptied(*memo);
  for (int line = 1; line <= 6; ++line) {
    QTest::keyClicks(memo, QStringLiteral("L%1").arg(line));
    if (line < 6) QTest::keyClick(memo, Qt::Key_Return, line % 2 ? Qt::ShiftModifier : Qt::NoModifier);
  }
  EXPECT_EQ(memo->blockCount(), 6);
  this->prompter.AnswerMessage(mrOk);
  QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(this->prompter.Messages(), std::vector<QString>{"Maximum size = 6 lines x 30 characters"});
  EXPECT_EQ(memo->blockCount(), 6);
  EXPECT_TRUE(this->pages.StorePages());
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(this->model.PrintHeader[i], "L" + std::to_string(i + 1));
}

}  // namespace
