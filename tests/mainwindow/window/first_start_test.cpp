// A first start of either program beside what the build puts there: its panel
// files and its default ini file, nothing else; or beside an ini that is no text.
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "link/dmViewer.h"
#include "mainwindow/window/main.h"
#include "mimic/voxMimicDisp.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_exe_dir.h"

namespace {

TEST(FirstStart, TheShippedIniShowsThePanelWithNoErrorBox) {
  const struct {
    const char* program;
    TViewerModel model;
    const TViewerVariant& (*variant)();
  } programs[] = {{"W830_830", TViewerModel::W830, w830::Variant}, {"W840Viewer", TViewerModel::W840, w840::Variant}};
  for (const auto& p : programs) {
    const QString name = QString::fromLatin1(p.program);
    TTempExeDir exe(name);
    TScriptedPrompter prompter;
    const QString bin = qEnvironmentVariable("VIEWER_BIN_DIR") + '/';
    // The ini beside the built program is the technician's once a program ran there
    // (scripts/run points it at the simulator); the shipped default is the build's own.
    ASSERT_TRUE(QFile::copy(bin + "../app/" + name + ".ini", exe.Path(name + ".ini"))) << p.program;
    for (const char* side : {"lcd.VB2", "key.VB2", "panel.BMP"})
      ASSERT_TRUE(QFile::copy(bin + name + side, exe.Path(name + side))) << p.program << side;
    TdatViewer store(p.model);
    prompter.AnswerDialog([](QDialog&) { return static_cast<int>(mrCancel); });  // the first run's options
    TFrmMain window(p.variant());
    window.resize(700, 520);
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.DisplayMimic().LCDActive() && prompter.AllAnswersUsed(); }, 20000))
        << p.program;
    EXPECT_TRUE(prompter.Messages().empty()) << p.program;
    window.close();
  }
}

// Random bytes where the ini should be: the program says so once, naming it, runs
// on its defaults and leaves the file as it was. Without the ini's picture name the
// panel has no picture, which both panels say once between them, naming the file.
TEST(FirstStart, AnIniThatIsNoTextIsSaidOnceAndKeptAndTheMissingPictureSaidOnce) {
  TTempExeDir exe;
  TScriptedPrompter prompter;
  QByteArray noise(4096, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  const QString ini = exe.Write(QStringLiteral("W830_830.ini"), noise);
  prompter.AnswerMessage(mrOk);
  {
    TdatViewer store(TViewerModel::W830);
    EXPECT_EQ(prompter.Messages(), std::vector<QString>{QStringLiteral(
                                       "Settings file %1 cannot be read (It is not a text file). The default settings "
                                       "are used and changes are not saved.")
                                                            .arg(ini)});
    prompter.AnswerDialog([](QDialog&) { return static_cast<int>(mrCancel); });  // the first run's options
    prompter.AnswerMessage(mrOk);
    TFrmMain window(w830::Variant());
    window.resize(700, 520);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.AllAnswersUsed(); }, 20000));
    // Both panels lay the picture out again, the Calibration page's too.
    window.CalMimic().resize(300, 200);
    window.CalMimic().Reload();
    window.DisplayMimic().Reload();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter.Messages().size(), 2u);
    EXPECT_EQ(prompter.Messages()[1],
              QStringLiteral("Cannot read picture \"%1\". Image format not recognised").arg(exe.Dir()));
    window.close();
  }
  EXPECT_EQ(exe.Read(QStringLiteral("W830_830.ini")), noise);
}

}  // namespace
