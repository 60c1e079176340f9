#pragma once
// A program a test starts: a system tool, or a helper that holds a device as
// another process would. Children are started with posix_spawn. Qt starts its
// children with a clone that shares the test's memory until the exec, and what the
// child does there lands in the test thread's thread-sanitizer records, so that
// every later check in the run is misreported; a fork of a threaded test is no
// better. posix_spawn runs nothing of ours in the child.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class TChildProcess {
 public:
  // Starts program (looked up in PATH) with arguments; its input is inputFd when
  // given (the caller keeps its own descriptor), else /dev/null. Its output is read
  // by the test, its errors go where the test's go.
  TChildProcess(const std::string& program, const std::vector<std::string>& arguments, int inputFd = -1);
  // Kills a child still running and waits for it.
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The next line of output without its line end; empty when the child ended or
  // the time is up first.
  std::string ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(60));
  // All output up to the child's end, or what came before the time was up.
  std::string ReadAll(std::chrono::milliseconds limit = std::chrono::seconds(60));
  // The child closed its output: it ended, or is ending.
  bool OutputEnded() const { return outputEnded_; }
  // Kills the child and waits for it to end.
  void Kill();
  // Waits for the end: the exit code, or -1 when a signal ended it or it never started.
  int Wait();

 private:
  // Reads what there is into buffered_; false at the end of output or of the time.
  bool ReadMore(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int output_ = -1;
  int status_ = -1;
  bool reaped_ = false;
  bool outputEnded_ = false;
  std::string buffered_;
};

// Runs program to its end: its exit code (-1 when it did not run to one) and output.
struct TRunResult {
  int exitCode;
  std::string output;
};
TRunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);
