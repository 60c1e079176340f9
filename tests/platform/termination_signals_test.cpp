// SIGTERM, SIGHUP and SIGINT reach the program's event loop as one call, and only
// while the program listens; a signal it was started ignoring (nohup, a shell's
// background) stays ignored, and
// once one signal was heard a second would end the process as it always would.
#include "platform/terminationsignals.h"

#include <QCoreApplication>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

void (*Disposition(int signal))(int) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

struct TCase {
  const char* name;
  int signal;
  bool ignoredAtStart;
};

}  // namespace

TEST(TerminationSignals, AreHeardInTheEventLoopUnlessTheProgramStartedIgnoringThem) {
  const TCase cases[] = {
      {"a termination is heard", SIGTERM, false},
      {"a hang-up is heard", SIGHUP, false},
      {"a hang-up ignored from the start (nohup) stays ignored", SIGHUP, true},
      {"Ctrl+C is heard", SIGINT, false},
      {"Ctrl+C ignored from the start (a shell's background) stays ignored", SIGINT, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    struct sigaction before {};
    if (c.ignoredAtStart) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(c.signal, &ignore, &before);
    }
    const auto startDisposition = Disposition(c.signal);
    int heard = 0;
    {
      TTerminationSignals listening([&heard] { ++heard; });
      ASSERT_EQ(Disposition(c.signal) == startDisposition, c.ignoredAtStart);
      ASSERT_EQ(::raise(c.signal), 0);
      if (c.ignoredAtStart) {
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, 0);
      } else {
        EXPECT_EQ(heard, 0) << "heard in the signal handler, not in the event loop";
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard > 0; }, 20000));
        EXPECT_EQ(heard, 1);
        // A second one would find the default, which ends the process.
        EXPECT_EQ(Disposition(c.signal), SIG_DFL);
      }
    }
    EXPECT_EQ(Disposition(c.signal), startDisposition) << "the disposition from before is not back";
    if (c.ignoredAtStart) ::sigaction(c.signal, &before, nullptr);
  }
}
