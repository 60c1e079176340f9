// The real prompter's boxes, closed by the program while they are open: each
// answers as its Cancel would, so that the box shown next takes their place.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/prompter.h"

namespace {

TEST(CloseOpenMessages, EveryOpenBoxAnswersCancel) {
  TPrompter* beneath = SetPrompter(nullptr);
  int inner = -1;
  bool stuck = false;
  // Should a box stay open, the test fails instead of waiting for a click.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&stuck] {
    stuck = true;
    while (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  guard.start(10000);
  QTimer::singleShot(0, [&inner] {
    QTimer::singleShot(0, [] { Prompter().CloseOpenMessages(); });
    inner = Prompter().MessageDlg(QStringLiteral("Send now?"), TMsgDlgType::mtConfirmation, mbYes | mbNo);
  });
  // Returns once closed, with the box opened over it.
  Prompter().ShowMessage(QStringLiteral("Instrument Not Responding"));
  SetPrompter(beneath);
  EXPECT_FALSE(stuck);
  EXPECT_EQ(inner, mrCancel);
}

}  // namespace
