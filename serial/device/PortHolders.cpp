/*
 * Finds which process holds a serial device, by reading the proc tree under procRoot. It checks
 * three sources: file descriptors whose target is the device, FLOCK entries in the locks file, and
 * UUCP lock files. It also reports whether every process is visible to this one, whether a path is
 * a pseudo-terminal slave, and whether it is this process's controlling terminal. TUucpLock
 * creates a lock file for this process and later removes it.
 */
#include "serial/device/PortHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// An empty text is not a number; this also filters out "." and "..".
bool IsNumber(const char* text) {
  if (!*text) return false;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// Only numeric entries are processes. An unreadable folder yields no pids.
std::vector<int> Pids(const std::string& procRoot) {
  std::vector<int> pids;
  DIR* dir = ::opendir(procRoot.c_str());
  if (!dir) return pids;
  while (const dirent* entry = ::readdir(dir))
    if (IsNumber(entry->d_name)) pids.push_back(std::atoi(entry->d_name));
  ::closedir(dir);
  return pids;
}

std::vector<std::string> FdNames(const std::string& fdDir) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(fdDir.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir))
    if (IsNumber(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// readlink does not add a terminator, so the returned length bounds the string; any failure gives
// an empty text.
std::string LinkTarget(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The pseudo-terminal number of a slave path ("/dev/pts/3" gives 3), or -1.
int PtyNumber(const std::string& device) {
  static const std::string prefix = "/dev/pts/";
  // Only /dev/pts/ followed by digits counts, so "/dev/pts/ptmx" gives -1.
  if (device.rfind(prefix, 0) != 0 || !IsNumber(device.c_str() + prefix.size())) return -1;
  return std::atoi(device.c_str() + prefix.size());
}

bool IsPtyMaster(const std::string& target) { return target == "/dev/ptmx" || target == "/dev/pts/ptmx"; }

// The slave number that a master descriptor serves, from its fdinfo.
int MasterIndex(const std::string& fdinfo) {
  std::ifstream in(fdinfo);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("tty-index:", 0) == 0) return std::atoi(line.c_str() + 10);
  return -1;
}

// The kernel's own threads: the flag PF_KTHREAD in the ninth field of their stat.
bool IsKernelThread(const std::string& processDir) {
  std::ifstream in(processDir + "/stat");
  std::string stat;
  std::getline(in, stat);
  // Fields are counted from the last ')', because the process name may itself contain spaces or
  // parentheses.
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return false;
  std::istringstream fields(stat.substr(name + 1));
  std::string field;
  // Skips fields 3 through 8, so the next read is field 9.
  for (int i = 3; i < 9 && fields >> field;) ++i;
  unsigned long flags = 0;
  return static_cast<bool>(fields >> flags) && (flags & 0x00200000UL) != 0;
}

// The device number of this process's controlling terminal (the seventh field of
// its stat), or 0 without one.
dev_t ControllingTerminal() {
  std::ifstream in("/proc/self/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return 0;
  std::istringstream fields(stat.substr(name + 1));
  std::string state, ppid, pgrp, session;
  unsigned long tty = 0;
  // Skips state, ppid, pgrp and session, then reads tty_nr.
  if (!(fields >> state >> ppid >> pgrp >> session >> tty)) return 0;
  return makedev(major(tty), minor(tty));
}

// kill with signal 0 only probes; EPERM means the process exists but belongs to another account.
bool Alive(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// The process number in a lock file: ten characters of text, or the older
// binary form of four bytes.
int LockPid(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream text(content);
  int pid = 0;
  if (text >> pid) return pid;
  // A file that is neither text nor exactly four bytes gives 0, which Alive treats as no owner.
  if (content.size() == sizeof(int)) std::memcpy(&pid, content.data(), sizeof pid);
  return pid;
}

bool WriteLockFile(const std::string& path) {
  // O_EXCL makes the open fail with EEXIST when the lock already exists, and Acquire depends on
  // that.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
  const bool written = ::write(fd, text, static_cast<size_t>(n)) == n;
  ::close(fd);
  // A partly written lock file is removed, so it never holds a truncated pid.
  if (!written) ::unlink(path.c_str());
  return written;
}

}  // namespace

std::string CanonicalDevicePath(const std::string& path) {
  char resolved[PATH_MAX];
  // Follows symlinks to the real node; if the path cannot be resolved it is returned as given.
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string ProcessName(int pid, const std::string& procRoot) {
  // Empty once the process has gone.
  std::ifstream in(procRoot + "/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

std::optional<TPortHolder> FindOpenHolder(const std::string& device, const std::string& procRoot) {
  struct stat wanted {};
  if (::stat(device.c_str(), &wanted) != 0 || !S_ISCHR(wanted.st_mode)) return std::nullopt;
  // For a pseudo-terminal slave, the number used to recognise the process holding its master.
  const int pty = PtyNumber(CanonicalDevicePath(device));
  const int self = static_cast<int>(::getpid());
  for (const int pid : Pids(procRoot)) {
    if (pid == self) continue;
    const std::string base = procRoot + "/" + std::to_string(pid);
    bool holds = false;
    bool farEnd = false;
    for (const std::string& fd : FdNames(base + "/fd")) {
      const std::string link = base + "/fd/" + fd;
      // A process holding this slave's master is the far end, not a holder, even if it also has
      // the slave open.
      if (pty >= 0 && IsPtyMaster(LinkTarget(link)) && MasterIndex(base + "/fdinfo/" + fd) == pty) {
        farEnd = true;
        break;
      }
      struct stat s {};
      // Compares device numbers, so any path or link to the same node counts.
      if (!holds && ::stat(link.c_str(), &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == wanted.st_rdev) holds = true;
    }
    // The first holder in directory order is reported.
    if (holds && !farEnd) return TPortHolder{pid, ProcessName(pid, procRoot)};
  }
  return std::nullopt;
}

bool SeesEveryProcess(const std::string& procRoot) {
  // More than one number on the NSpid line: this process lives in a namespace of
  // its own, and the processes outside it are not listed at all.
  std::ifstream status(procRoot + "/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("NSpid:", 0) == 0) {
      std::istringstream numbers(line.substr(6));
      int count = 0;
      for (std::string n; numbers >> n;) ++count;
      if (count > 1) return false;
    }
  for (const int pid : Pids(procRoot)) {
    const std::string base = procRoot + "/" + std::to_string(pid);
    // Another account's process normally refuses this open, which means its files are hidden.
    DIR* fds = ::opendir((base + "/fd").c_str());
    if (fds) {
      ::closedir(fds);
      continue;
    }
    if (errno == ENOENT || IsKernelThread(base)) continue;  // ended meanwhile, or holds no files
    return false;
  }
  return true;
}

bool IsPseudoTerminal(const std::string& device) { return PtyNumber(CanonicalDevicePath(device)) >= 0; }

bool IsOwnControllingTerminal(const std::string& device) {
  struct stat node {};
  if (::stat(device.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return false;
  const dev_t own = ControllingTerminal();
  // Without a controlling terminal, not even /dev/tty counts.
  if (own == 0) return false;
  // /dev/tty names whichever terminal controls the process that opens it.
  return node.st_rdev == own || node.st_rdev == makedev(5, 0);
}

std::optional<TPortHolder> FindFlockHolder(const std::string& device, const std::string& procRoot) {
  struct stat node {};
  if (::stat(device.c_str(), &node) != 0) return std::nullopt;
  char id[64];
  // Matches the locks file's dev:inode field, built from the filesystem device of the node and its
  // inode.
  std::snprintf(id, sizeof id, "%02x:%02x:%lu", major(node.st_dev), minor(node.st_dev),
                static_cast<unsigned long>(node.st_ino));
  std::ifstream in(procRoot + "/locks");
  std::string line;
  while (std::getline(in, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:05:321 0 EOF"; a waiter's line has "->" after the number.
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, inode;
    // On a waiter's line the "->" is read as kind, so that line is skipped.
    if (!(fields >> number >> kind) || kind != "FLOCK") continue;
    if (!(fields >> mode >> access >> pid >> inode) || inode != id) continue;
    const int holder = std::atoi(pid.c_str());
    return TPortHolder{holder, ProcessName(holder, procRoot)};
  }
  return std::nullopt;
}

std::string UucpLockPath(const std::string& device, const std::string& folder) {
  // "/dev/ttyUSB0" gives LCK..ttyUSB0 and "/dev/pts/3" gives LCK..pts_3; outside /dev only the
  // last path component is used.
  std::string name = CanonicalDevicePath(device);
  static const std::string dev = "/dev/";
  if (name.rfind(dev, 0) == 0) {
    name.erase(0, dev.size());
    for (char& c : name)
      if (c == '/') c = '_';
  } else {
    name.erase(0, name.rfind('/') + 1);
  }
  return folder + "/LCK.." + name;
}

std::optional<TPortHolder> FindLockOwner(const std::string& device, const std::string& folder) {
  const int pid = LockPid(UucpLockPath(device, folder));
  // A pid of 0, this process's own pid, or a process that has ended means no owner.
  if (pid == static_cast<int>(::getpid()) || !Alive(pid)) return std::nullopt;
  return TPortHolder{pid, ProcessName(pid)};
}

bool TUucpLock::Acquire(const std::string& device, const std::string& folder, TPortHolder& owner) {
  // Any lock already held goes first, so at most one lock file is held.
  Release();
  const std::string path = UucpLockPath(device, folder);
  // The second attempt follows removal of a stale file. If that also fails, the method returns
  // true with no lock held.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (WriteLockFile(path)) {
      path_ = path;
      return true;
    }
    if (errno != EEXIST) return true;  // a folder this account may not write locks nothing
    if (const auto live = FindLockOwner(device, folder)) {
      owner = *live;
      return false;
    }
    // Stale, or this process's own: it goes, and the lock is taken afresh.
    ::unlink(path.c_str());
  }
  return true;
}

void TUucpLock::Release() {
  if (path_.empty()) return;
  // Removes the file only while it still names this process, so a lock another process has taken
  // stays in place.
  if (LockPid(path_) == static_cast<int>(::getpid())) ::unlink(path_.c_str());
  path_.clear();
}
