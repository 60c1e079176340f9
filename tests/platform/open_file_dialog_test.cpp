// The open dialog as a technician types a file name into it: a name that exists is
// opened as typed, even without a suffix; a name without a suffix that does not
// exist gets the first filter's.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/openfiledialog.h"

namespace {

TEST(OpenFileDialog, ATypedNameThatExistsOpensAsTypedElseWithTheFiltersSuffix) {
  QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("Pr\u00fcfung-XXXXXX")));
  for (const char* name : {"BAY7", "BAY8.vis", "BAY9", "BAY9.vis"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
  }
  const QString bay9 = dir.filePath(QStringLiteral("BAY9"));
  const struct {
    QString typed;
    QString opened;
  } cases[] = {{"BAY7", "BAY7"},
               {"BAY8", "BAY8.vis"},
               {"BAY8.vis", "BAY8.vis"},
               // The dialog marks BAY9.vis in its list while BAY9 is typed.
               {"BAY9", "BAY9"},
               {bay9, "BAY9"}};
  // The dialog's own box for a name it cannot find would wait for a click: it fails
  // the test and is closed.
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ADD_FAILURE() << box->text().toStdString();
      box->reject();
    }
  });
  watchdog.start(50);
  for (const auto& c : cases) {
    TOpenFileDialog dialog(nullptr, QStringLiteral("Open Indicator Setting File"),
                           QStringLiteral("Indicator Settings (*.vis);;All Files (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(dir.path());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    // Letters beyond ASCII come with the text the platform sends for them.
    for (const QChar ch : c.typed) {
      if (ch.unicode() < 0x80) QTest::keyClick(name, ch.toLatin1());
      else QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QTest::keyClick(name, Qt::Key_Return);
    const std::string typed = c.typed.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000)) << typed;
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << typed;
    EXPECT_EQ(dialog.selectedFiles(), QStringList{QDir(dir.path()).filePath(c.opened)}) << typed;
  }
}

}  // namespace
