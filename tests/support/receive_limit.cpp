#include "tests/support/receive_limit.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace {
std::atomic<int> limit{-1};
}  // namespace

TUserReceiveLimit::TUserReceiveLimit(int rmemMax) { limit = rmemMax; }

TUserReceiveLimit::~TUserReceiveLimit() { limit = -1; }

// Defined in the test program, this setsockopt comes before the C library's for
// every caller in the process; without a limit in force it is the C library's.
extern "C" int setsockopt(int fd, int level, int name, const void* value, socklen_t size) noexcept {
  using TSetsockopt = int (*)(int, int, int, const void*, socklen_t);
  static const auto real = reinterpret_cast<TSetsockopt>(dlsym(RTLD_NEXT, "setsockopt"));
  const int rmemMax = limit;
  if (rmemMax >= 0 && level == SOL_SOCKET && size == sizeof(int)) {
    if (name == SO_RCVBUFFORCE) {
      errno = EPERM;
      return -1;
    }
    if (name == SO_RCVBUF) {
      const int capped = std::min(*static_cast<const int*>(value), rmemMax);
      return real(fd, level, name, &capped, size);
    }
  }
  return real(fd, level, name, value, size);
}
