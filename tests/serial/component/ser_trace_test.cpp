/*
 * Checks the serial trace and the dispatch log, both on their own and through a port. The trace
 * keeps sent and received bytes in a ring of a set size and renders them as "Transmit:" and
 * "Receive:" lines, with bytes shown as bracketed hex where the tests expect it. The log keeps its
 * newest entries within a byte budget. Through the port, each step (start, pause, resume, clear,
 * write, append, stop) moves Tracing or Logging between tlOn, tlPause and tlOff, and files land in
 * the directory that TTempExeDir sets up and reads back.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>
#include <functional>

#include "port_on_fake.h"
#include "tests/serial/fixture/pty_pair.h"
#include "serial/component/SerComPort.h"
#include "serial/core/SerExceptions.h"
#include "serial/core/SerTrace.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_exe_dir.h"

TEST(SerTrace, TheTraceOfAnOpenPortIsWrittenWhenItCloses) {
  TTempExeDir exe;
  TScriptedPrompter prompter;
  TPtyPair pty;
  TSerComPort port;
  port.SetDeviceName(pty.SlavePath());
  std::string got;
  port.SetOnTriggerAvail([&](TSerComPort* cp, int count) { got += cp->GetBlock(count); });
  // With both set to tlOn before the open, the trace and the log start with the port and are
  // written to SERIAL.TRC and SERIAL.LOG when it closes.
  port.SetTracing(tlOn);
  port.SetLogging(tlOn);
  port.SetOpen(true);
  port.PutString("S98;\r");
  // The master side of the pseudo-terminal reads what the port sent, so the trace has a Transmit
  // entry.
  ASSERT_EQ(pty.Read(5), "S98;\r");
  pty.Write("OK");
  // Waits up to 10 s for the reply to reach the avail handler, which shows that it was received
  // and traced.
  ASSERT_TRUE(QTest::qWaitFor([&] { return got == "OK"; }, 10000));
  port.SetOpen(false);
  // Closing also ends the trace, besides writing its file.
  EXPECT_EQ(port.Tracing(), tlOff);

  // The carriage return is shown as [0D], and the change of direction starts a new line after a
  // blank one.
  EXPECT_EQ(exe.Read(QStringLiteral("SERIAL.TRC")), QByteArray("Transmit: S98;[0D]\r\n\r\nReceive: OK\r\n"));
  const QByteArray log = exe.Read(QStringLiteral("SERIAL.LOG"));
  EXPECT_TRUE(log.startsWith("SERIAL v4.07\r\n")) << log.constData();
  EXPECT_TRUE(log.contains(("Device: " + pty.SlavePath()).c_str())) << log.constData();
  EXPECT_TRUE(log.contains("PutBlock")) << log.constData();
  EXPECT_TRUE(log.contains("Avail")) << log.constData();
}

TEST(SerTrace, TheRingKeepsTheLatestPairsAndBreaksLongLines) {
  TSerTrace trace;
  // Before Start there is nothing to write, so WriteTo returns -3008.
  EXPECT_EQ(trace.WriteTo("/nonexistent/x", false, true, false), -3008);
  // This gives a ring of 4 bytes: of the 5 added, the oldest, 'a', is dropped, which leaves "bc"
  // and "12".
  trace.Start(4);
  const uint8_t sent[] = {'a', 'b', 'c'};
  const uint8_t received[] = {'1', '2'};
  trace.Add('T', sent, 3);
  trace.Add('R', received, 2);
  EXPECT_EQ(trace.Text(true, false), "Transmit: bc\r\n\r\nReceive: 12\r\n");
  trace.Start(100);
  const std::string many(90, 'x');
  trace.Add('T', reinterpret_cast<const uint8_t*>(many.data()), many.size());
  const std::string text = trace.Text(false, false);
  // The 90 bytes break into a line of 68 and a line of 22.
  EXPECT_EQ(text, "Transmit: " + std::string(68, 'x') + "\r\n" + std::string(22, 'x') + "\r\n");
}

TEST(SerTrace, APausedTraceTakesNothingAndAFailedWriteIsReported) {
  TSerTrace trace;
  trace.Start(10);
  trace.Pause();
  const uint8_t b = 'z';
  // A byte added while the trace is paused is not kept.
  trace.Add('T', &b, 1);
  EXPECT_EQ(trace.Text(true, true), "");
  trace.Resume();
  trace.Add('T', &b, 1);
  // With its last argument true, Text brackets even a printable byte, so 'z' appears as [7A].
  EXPECT_EQ(trace.Text(true, true), "Transmit: [7A]\r\n");
  // A missing folder fails with -2, the code the error table gives for a file not found.
  EXPECT_EQ(trace.WriteTo("/nonexistent-folder/trace.trc", false, true, true), -2);
}

using DiagnosticSteps = PortOnFake;

TEST_F(DiagnosticSteps, TheTraceIsStartedPausedWrittenAndAppendedStepByStep) {
  TTempExeDir exe;
  port.SetOpen(true);
  port.TraceStart(100);
  EXPECT_EQ(port.Tracing(), tlOn);
  port.PutString("AB");
  // Bytes sent while paused, "CD", do not reach the file below.
  port.TracePause();
  EXPECT_EQ(port.Tracing(), tlPause);
  port.PutString("CD");
  port.TraceResume();
  EXPECT_EQ(port.Tracing(), tlOn);
  port.PutString("EF");
  // Writing also ends the trace, so Tracing goes to tlOff.
  port.TraceWrite(QStringLiteral("steps.trc"));
  EXPECT_EQ(port.Tracing(), tlOff);
  EXPECT_EQ(exe.Read(QStringLiteral("steps.trc")), QByteArray("Transmit: ABEF\r\n"));

  port.TraceStart(100);
  port.PutString("GH");
  // Clear drops "GH" but keeps tracing on, so only "IJ" follows.
  port.TraceClear();
  EXPECT_EQ(port.Tracing(), tlOn);
  port.PutString("IJ");
  // Append adds to the file written above instead of replacing it.
  port.TraceAppend(QStringLiteral("steps.trc"));
  EXPECT_EQ(exe.Read(QStringLiteral("steps.trc")), QByteArray("Transmit: ABEF\r\nTransmit: IJ\r\n"));
}

TEST_F(DiagnosticSteps, TheLogIsPausedResumedAndWrittenStepByStep) {
  TTempExeDir exe;
  port.SetOpen(true);
  port.LogStart(10000);
  EXPECT_EQ(port.Logging(), tlOn);
  port.PutString("QQ");
  // The entries for "XX", sent while paused, are left out of the log.
  port.LogPause();
  EXPECT_EQ(port.Logging(), tlPause);
  port.PutString("XX");
  port.LogResume();
  port.PutString("ZZ");
  port.LogWrite(QStringLiteral("steps.log"));
  EXPECT_EQ(port.Logging(), tlOff);
  const QByteArray log = exe.Read(QStringLiteral("steps.log"));
  EXPECT_TRUE(log.startsWith("SERIAL v4.07\r\n")) << log.constData();
  EXPECT_TRUE(log.contains("QQ") && log.contains("ZZ")) << log.constData();
  EXPECT_FALSE(log.contains("XX")) << log.constData();
  port.LogStart(10000);
  // Stop turns logging off on its own, without a write step.
  port.LogStop();
  EXPECT_EQ(port.Logging(), tlOff);
}

// A step on a trace or log that is not running is refused; so is a step on a
// closed port that may not open itself, and a write that fails keeps the trace.
TEST_F(DiagnosticSteps, StepsWithoutATraceOrLogOrPortAreRefused) {
  TTempExeDir exe;
  port.SetOpen(true);
  const std::vector<std::pair<const char*, std::function<void()>>> traceSteps = {
      {"write", [&] { port.TraceWrite(QStringLiteral("t.trc")); }},
      {"append", [&] { port.TraceAppend(QStringLiteral("t.trc")); }},
      {"clear", [&] { port.TraceClear(); }},
      {"stop", [&] { port.TraceStop(); }},
      {"resume", [&] { port.TraceResume(); }},
      {"pause", [&] { port.TracePause(); }},
  };
  // Each step before TraceStart is refused with ETracingNotEnabled, and none of them creates the
  // file, as checked below.
  for (const auto& [name, step] : traceSteps) EXPECT_THROW(step(), ETracingNotEnabled) << name;
  const std::vector<std::pair<const char*, std::function<void()>>> logSteps = {
      {"write", [&] { port.LogWrite(QStringLiteral("t.log")); }},
      {"append", [&] { port.LogAppend(QStringLiteral("t.log")); }},
      {"clear", [&] { port.LogClear(); }},
      {"stop", [&] { port.LogStop(); }},
      {"resume", [&] { port.LogResume(); }},
      {"pause", [&] { port.LogPause(); }},
  };
  for (const auto& [name, step] : logSteps) EXPECT_THROW(step(), ELoggingNotEnabled) << name;
  EXPECT_FALSE(QFileInfo::exists(exe.Path(QStringLiteral("t.trc"))));
  EXPECT_FALSE(QFileInfo::exists(exe.Path(QStringLiteral("t.log"))));

  port.TraceStart(10);
  port.PutString("A");
  // The failed write throws EInOutError but leaves the trace running with its "A", so the next
  // write still has it.
  EXPECT_THROW(port.TraceWrite(QStringLiteral("/nonexistent-folder/t.trc")), EInOutError);
  EXPECT_EQ(port.Tracing(), tlOn);
  port.TraceWrite(QStringLiteral("t.trc"));
  EXPECT_EQ(exe.Read(QStringLiteral("t.trc")), QByteArray("Transmit: A\r\n"));

  port.SetOpen(false);
  port.SetAutoOpen(false);
  // With the port closed and auto-open off, starting a trace or a log cannot open the port and is
  // refused.
  EXPECT_THROW(port.TraceStart(10), ECommNotOpen);
  EXPECT_THROW(port.LogStart(10), ECommNotOpen);
}

// The log keeps its newest entries within its size; entries without data count too.
TEST(SerDispatchLog, KeepsTheNewestEntriesWithinItsSize) {
  TSerDispatchLog log;
  // This budget is room for three entries without data plus 4 spare bytes.
  log.Start(3 * sizeof(TLogBuffer) + 4, "/dev/x");
  // Of the ten entries, only 7, 8 and 9 fit.
  for (uint32_t i = 0; i < 10; ++i) log.Add(SerLog::Line, SerLog::ModemStatus, i);
  EXPECT_EQ(log.Count(), 3u);
  const uint8_t data[] = {'a', 'b', 'c', 'd', 'e'};
  // This entry needs its five data bytes beyond the 4 spare ones, so 7 and 8 both go and 9 stays
  // with it, giving a count of 2.
  log.Add(SerLog::Dispatch, SerLog::PutBlock, 5, data, sizeof data);
  EXPECT_EQ(log.Count(), 2u);
  const std::string text = log.Text(true, false);
  EXPECT_NE(text.find("Line      Modem         00000009"), std::string::npos) << text;
  EXPECT_NE(text.find("Dispatch  PutBlock      00000005   abcde"), std::string::npos) << text;
  // Entry 8 was dropped to make that room.
  EXPECT_EQ(text.find("00000008"), std::string::npos) << text;
}
