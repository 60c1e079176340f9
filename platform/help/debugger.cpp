/*
 * Answers whether a tracer holds the process: an installed check wins, otherwise the TracerPid
 * line of /proc/self/status is read.
 */
#include "platform/help/debugger.h"

#include <QByteArray>
#include <QFile>

namespace {

TDebuggerCheck& InstalledCheck() {
  static TDebuggerCheck check;
  return check;
}

// The kernel names the process that traces us in our status; 0 means none.
bool Traced() {
  QFile status(QStringLiteral("/proc/self/status"));
  // An unreadable status file or a missing line counts as untraced.
  if (!status.open(QIODevice::ReadOnly)) return false;
  const QByteArray key = "TracerPid:";
  for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().toLongLong() != 0;
  return false;
}

}  // namespace

bool DebuggerAttached() {
  // An empty std::function tests false, so clearing the check returns to the status file.
  if (const TDebuggerCheck& check = InstalledCheck()) return check();
  return Traced();
}

void SetDebuggerCheck(TDebuggerCheck check) { InstalledCheck() = std::move(check); }
