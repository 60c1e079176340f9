/*
 * Moves the calling thread into a new network namespace with its loopback interface up, and
 * returns it to the old namespace on destruction. Ip runs the ip tool inside that namespace. The
 * constructor stops at the first step that fails and keeps that step's reason in error_.
 */
#include "tests/support/private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// Must be called right after the call that failed, before anything else can change errno.
QString Reason(const char* what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))); }

bool LoopbackUp() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  // The flags are read, then written back with IFF_UP added, so lo's other flags stay as they
  // were.
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  ok = ok && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  close(fd);
  return ok;
}

}  // namespace

TPrivateNetwork::TPrivateNetwork() {
  original_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (original_ < 0) {
    error_ = Reason("open /proc/thread-self/ns/net");
  } else if (unshare(CLONE_NEWNET) != 0) {
    error_ = Reason("unshare(CLONE_NEWNET)");
  } else if (!LoopbackUp()) {
    error_ = Reason("bringing lo up");
  } else {
    active_ = true;
  }
}

TPrivateNetwork::~TPrivateNetwork() {
  if (original_ < 0) return;
  // The handle opened before unshare is what lets this thread return to the namespace it started
  // in.
  setns(original_, CLONE_NEWNET);
  close(original_);
}

bool TPrivateNetwork::Ip(const QStringList& arguments) {
  // A child starts in the namespace of the thread that forks it: this one.
  std::vector<std::string> words;
  for (const QString& argument : arguments) words.push_back(argument.toStdString());
  return active_ && RunProgram("ip", words).exitCode == 0;
}
