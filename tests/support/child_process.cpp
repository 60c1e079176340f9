/*
 * Runs a program as a child process with its standard output on a pipe, and its standard input
 * taken from a given descriptor or else from /dev/null. ReadLine and ReadAll pull output through
 * ReadMore into buffered_, each bounded by one deadline. Kill and Wait reap the child at most
 * once, and the destructor kills and reaps it before closing the pipe. RunProgram uses these to
 * collect all output and the exit status.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

// posix_spawnp is given this environment, so the child inherits the test's.
extern char** environ;

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& arguments, int inputFd) {
  int pipeFds[2];
  // Both pipe ends are close-on-exec. The copy dup'ed onto stdout in the child does not carry that
  // flag, so only that copy stays open after exec.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0)
    ::posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  else
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // argv[0] is the program name, followed by the arguments. argv points into words, which stays
  // alive until the spawn call returns.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  output_ = pipeFds[0];
}

TChildProcess::~TChildProcess() {
  Kill();
  if (output_ >= 0) ::close(output_);
}

// Returns true only when a chunk was appended. A passed deadline, a poll time-out or error, or end
// of file returns false, and end of file also sets outputEnded_. Interrupted calls retry with the
// time that is left.
bool TChildProcess::ReadMore(std::chrono::steady_clock::time_point deadline) {
  if (output_ < 0) return false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{output_, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    char chunk[4096];
    const ssize_t got = ::read(output_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      outputEnded_ = true;
      return false;
    }
    buffered_.append(chunk, static_cast<size_t>(got));
    return true;
  }
}

std::string TChildProcess::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  size_t end;
  // When time runs out or the output ends, any partial line stays buffered and an empty string
  // comes back, so an empty line and a failure look alike.
  while ((end = buffered_.find('\n')) == std::string::npos)
    if (!ReadMore(deadline)) return {};
  std::string line = buffered_.substr(0, end);
  buffered_.erase(0, end + 1);
  return line;
}

std::string TChildProcess::ReadAll(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (ReadMore(deadline)) {
  }
  // Hands over the buffer and leaves it empty.
  return std::exchange(buffered_, {});
}

void TChildProcess::Kill() {
  // The kill is sent only while the child is not yet reaped, and the child is then reaped.
  if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
  Wait();
}

int TChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  if (!reaped_) {
    int status = 0;
    pid_t r;
    // Interrupted waits are retried. status_ holds the exit code only for a normal exit; death by
    // a signal or a failed waitpid gives -1, and reaped_ is set in every case.
    while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    status_ = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return status_;
}

TRunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  TChildProcess child(program, arguments);
  std::string output = child.ReadAll();
  // If the output did not end within the limit, the child is killed first, so that Wait does not
  // block on a child that is still running.
  if (!child.OutputEnded()) child.Kill();
  return {child.Wait(), std::move(output)};
}
