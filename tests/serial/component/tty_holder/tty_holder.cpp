// Holds a terminal device open as another program would, optionally made
// exclusive, until it is killed; prints "held" once it holds it. The tests start
// it to have a holder that is not the test itself, and kill it to leave behind
// what a program that ended leaves.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool exclusive = argc == 3 && std::strcmp(argv[1], "--exclusive") == 0;
  if (argc != 2 && !exclusive) return 2;
  const int fd = ::open(argv[argc - 1], O_RDWR | O_NOCTTY);
  if (fd < 0 || (exclusive && ::ioctl(fd, TIOCEXCL) != 0)) {
    std::perror(argv[argc - 1]);
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  for (;;) ::pause();
}
