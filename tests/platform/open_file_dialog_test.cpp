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
  QTemporaryDir dir;
  for (const char* name : {"BAY7", "BAY8.vis"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
  }
  const struct {
    const char* typed;
    const char* opened;
  } cases[] = {{"BAY7", "BAY7"}, {"BAY8", "BAY8.vis"}, {"BAY8.vis", "BAY8.vis"}};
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
    QTest::keyClicks(name, c.typed);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000)) << c.typed;
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
    EXPECT_EQ(dialog.selectedFiles(), QStringList{QDir(dir.path()).filePath(QString::fromLatin1(c.opened))}) << c.typed;
  }
}

}  // namespace
