// The viewer's ini survives the ways technicians run the programs: once with sudo,
// from a folder they may not write, with a file made read-only (sudo or not),
// through links. It
// is written only when something changed, keeps its owner, mode and links, and a
// file that cannot be written says so once, with its path.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/dmViewer.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_exe_dir.h"
#include "tests/support/unprivileged.h"

namespace {

// Another user's ids, used to give files and folders an owner other than the one running the test.
// The chown calls in Own need root for this.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
const QString kIni = QStringLiteral("W830_830.ini");
// Line ends as a text editor leaves them: a write would turn them into CR LF.
const QByteArray kOriginal = "[Options]\nFirstRun=1\n";

// Uses lstat, so for a symbolic link it describes the link itself. That is what the inode and
// symlink checks rely on.
struct stat Stat(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

// Sets the owner before the mode, with either step failing the test at once.
void Own(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
  const QByteArray name = QFile::encodeName(path);
  ASSERT_EQ(::chown(name.constData(), uid, gid), 0);
  ASSERT_EQ(::chmod(name.constData(), mode), 0);
}

// Gives empty bytes when the file cannot be opened, so a missing file shows up as not holding
// "FirstRun=0".
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One run of the program: it starts, perhaps changes an option, and ends.
void RunProgram(bool asNobody, bool change) {
  std::unique_ptr<TUnprivileged> user;
  if (asNobody) {
    user = std::make_unique<TUnprivileged>();
    // A failed ASSERT returns from this function before the store is built, so a case is never run
    // with the wrong rights.
    ASSERT_TRUE(user->Active());
  }
  TdatViewer store;
  ASSERT_TRUE(store.HasIniFile());
  // The setups store FirstRun=1, so one change leaves "FirstRun=0" in the file. That text is how
  // the loop tells that a write happened.
  if (change) store.SetFirstRun(!store.GetFirstRun());
}

struct TCase {
  const char* name;
  // Makes the situation in the program's folder; gives the path that the checks read.
  std::function<void(TTempExeDir&)> setup;
  bool asNobody;
  bool change;
  bool written;  // the change reached the file
  bool reported;  // one message names the file
  std::function<void(TTempExeDir&)> check;
};

}  // namespace

// Each case sets up a file, runs the program once as root or as the unprivileged user, then checks
// content, inode, messages, and the case's own conditions.
TEST(IniKeeping, OwnerModeAndLinksSurviveAndOnlyChangesAreWritten) {
  const TCase cases[] = {
      {"an unchanged file is not touched, not even its line ends",
       [](TTempExeDir& exe) { exe.Write(kIni, kOriginal); }, false, false, false, false,
       [](TTempExeDir& exe) { EXPECT_EQ(exe.Read(kIni), kOriginal); }},
      {"a run with sudo gives the user's file back to the user, mode included",
       [](TTempExeDir& exe) {
         exe.Write(kIni, kOriginal);
         // The file belongs to the other user, while the run in this case is as root.
         Own(exe.Path(kIni), kNobody, kNogroup, 0640);
       },
       false, true, true, false,
       [](TTempExeDir& exe) {
         const struct stat st = Stat(exe.Path(kIni));
         EXPECT_EQ(st.st_uid, kNobody);
         EXPECT_EQ(st.st_gid, kNogroup);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         // And the user's own next run can still save.
         Own(exe.Dir(), 0, 0, 0755);
         RunProgram(true, true);
         // That second run flips FirstRun back from 0 to 1.
         EXPECT_TRUE(exe.Read(kIni).contains("FirstRun=1"));
       }},
      {"a writable file in a folder the user may not write is written in place",
       [](TTempExeDir& exe) {
         exe.Write(kIni, kOriginal);
         Own(exe.Path(kIni), kNobody, kNogroup, 0644);
         // Only the file is writable by the other user, not the folder they run in.
         Own(exe.Dir(), 0, 0, 0555);
       },
       true, true, true, false,
       [](TTempExeDir& exe) {
         EXPECT_EQ(Stat(exe.Path(kIni)).st_uid, kNobody);
         EXPECT_EQ(QDir(exe.Dir()).entryList(QDir::Files), QStringList{kIni}) << "no temporary file is left";
       }},
      {"a read-only file that nothing changed says nothing",
       [](TTempExeDir& exe) {
         exe.Write(kIni, kOriginal);
         Own(exe.Path(kIni), kNobody, kNogroup, 0444);
         // The folder is writable by that user, so the silence comes from nothing having changed,
         // not from a folder it cannot write.
         Own(exe.Dir(), kNobody, kNogroup, 0755);
       },
       true, false, false, false, [](TTempExeDir&) {}},
      {"a read-only file that a change cannot reach says so once and stays read-only",
       [](TTempExeDir& exe) {
         exe.Write(kIni, kOriginal);
         Own(exe.Path(kIni), kNobody, kNogroup, 0444);
         Own(exe.Dir(), kNobody, kNogroup, 0755);
       },
       true, true, false, true,
       [](TTempExeDir& exe) { EXPECT_EQ(Stat(exe.Path(kIni)).st_mode & 07777, 0444u); }},
      {"a read-only file stays as it is under sudo too, whom the permissions would let write",
       [](TTempExeDir& exe) {
         exe.Write(kIni, kOriginal);
         // Root's rights would allow the write, but the file's 0444 mode is still obeyed. The run
         // reports the failure and leaves the bytes alone.
         Own(exe.Path(kIni), kNobody, kNogroup, 0444);
       },
       false, true, false, true,
       [](TTempExeDir& exe) {
         const struct stat st = Stat(exe.Path(kIni));
         EXPECT_EQ(st.st_mode & 07777, 0444u);
         EXPECT_EQ(st.st_uid, kNobody);
         EXPECT_EQ(exe.Read(kIni), kOriginal);
       }},
      {"a symbolic link stays a link and its target is written",
       [](TTempExeDir& exe) {
         ASSERT_TRUE(QDir(exe.Dir()).mkdir(QStringLiteral("kept")));
         exe.Write(QStringLiteral("kept/mine.ini"), kOriginal);
         // The link target is relative to the folder, and Stat on the ini path describes the link,
         // not its target.
         ASSERT_TRUE(QFile::link(QStringLiteral("kept/mine.ini"), exe.Path(kIni)));
       },
       false, true, true, false,
       [](TTempExeDir& exe) {
         EXPECT_TRUE(QFileInfo(exe.Path(kIni)).isSymLink());
         EXPECT_TRUE(exe.Read(QStringLiteral("kept/mine.ini")).contains("FirstRun=0"));
       }},
      {"a file with a second hard link is written through both names",
       [](TTempExeDir& exe) {
         exe.Write(QStringLiteral("other.ini"), kOriginal);
         // A hard link gives both names one inode; the check requires that to stay so after the
         // save.
         ASSERT_EQ(::link(QFile::encodeName(exe.Path(QStringLiteral("other.ini"))).constData(),
                          QFile::encodeName(exe.Path(kIni)).constData()),
                   0);
       },
       false, true, true, false,
       [](TTempExeDir& exe) {
         // An equal inode shows the file was written in place, not replaced by a new file that
         // would break the link.
         EXPECT_EQ(Stat(exe.Path(kIni)).st_ino, Stat(exe.Path(QStringLiteral("other.ini"))).st_ino);
         EXPECT_TRUE(exe.Read(QStringLiteral("other.ini")).contains("FirstRun=0"));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempExeDir exe;
    // Each case starts from a root-owned 0755 folder before its own setup changes anything.
    Own(exe.Dir(), 0, 0, 0755);
    c.setup(exe);
    // The inode before the run lets a case that should not write prove the file was not replaced.
    const ino_t before = Stat(exe.Path(kIni)).st_ino;
    TScriptedPrompter prompter;
    // An answer is queued only when one message box is expected.
    if (c.reported) prompter.AnswerMessage(mrOk);
    RunProgram(c.asNobody, c.change);

    // The canonical path follows a symbolic link, so the link's target is what gets read.
    const QByteArray now = ReadFile(QFileInfo(exe.Path(kIni)).canonicalFilePath());
    EXPECT_EQ(now.contains("FirstRun=0"), c.written) << now.constData();
    if (!c.written) {
      EXPECT_EQ(Stat(exe.Path(kIni)).st_ino, before);
    }
    if (c.reported) {
      ASSERT_EQ(prompter.Messages().size(), 1u);
      EXPECT_TRUE(prompter.Messages()[0].contains(exe.Path(kIni))) << prompter.Messages()[0].toStdString();
      EXPECT_TRUE(prompter.Messages()[0].contains(QStringLiteral("cannot be written")));
    } else {
      EXPECT_TRUE(prompter.Messages().empty());
    }
    c.check(exe);
    Own(exe.Dir(), 0, 0, 0700);
  }
}
