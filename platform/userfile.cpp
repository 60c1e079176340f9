/*
 * Copies a source file to a new user file, making the folders it needs. It first notes which
 * folders are missing and which is the nearest one that exists. A copy made as the super-user then
 * hands the new folders and the file to the owner of that existing folder. An existing target
 * fails at once; a failed write removes the partial file but keeps the folders made.
 */
#include "platform/userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folders of fileName that do not exist yet, outermost first, and the
// innermost one that does.
QStringList MissingFolders(const QString& fileName, QString& existing) {
  QStringList missing;
  QString dir = QFileInfo(fileName).absolutePath();
  while (!QFileInfo::exists(dir)) {
    missing.prepend(dir);
    const QString parent = QFileInfo(dir).absolutePath();
    // At the root, absolutePath gives the folder itself, so the walk stops there even when the
    // root does not exist.
    if (parent == dir) break;
    dir = parent;
  }
  existing = dir;
  return missing;
}

// At best: a file left the super-user's is still a working file.
void GiveTo(const QString& path, const struct stat& owner) {
  [[maybe_unused]] const int given = ::chown(QFile::encodeName(path).constData(), owner.st_uid, owner.st_gid);
}

}  // namespace

bool CopyNewUserFile(const QString& source, const QString& fileName, QString& error) {
  if (QFileInfo::exists(fileName)) {
    error = QStringLiteral("the file exists");
    return false;
  }
  QString existing;
  const QStringList made = MissingFolders(fileName, existing);
  if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) {
    error = QStringLiteral("its folder cannot be made");
    return false;
  }
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    error = in.errorString();
    return false;
  }
  const QByteArray bytes = in.readAll();
  QFile out(fileName);
  // NewOnly refuses a file that appeared after the existence check instead of overwriting it.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
    error = out.errorString();
    out.remove();
    return false;
  }
  out.close();
  struct stat owner {};
  // Ownership is handed over only when running as root and the nearest existing folder belongs to
  // another user: sudo making ~/a/b/f hands a, b and f to the owner of the home folder.
  if (::geteuid() == 0 && ::stat(QFile::encodeName(existing).constData(), &owner) == 0 && owner.st_uid != 0) {
    for (const QString& dir : made) GiveTo(dir, owner);
    GiveTo(fileName, owner);
  }
  return true;
}
