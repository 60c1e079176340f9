// The W830 main window, offscreen, connected over TCP on 127.0.0.1 to a far end
// that sends weight lines as fast as loopback takes them, in a real event loop as
// the program runs: the longest pass of the event loop (the longest gap between
// two runs of a 1 ms timer), a high percentile of those gaps, and the bytes per
// second the window takes in. A window that framed every byte waiting before the
// loop ran again would stand still for seconds at a time.
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_prompter.h"
#include "bench/flooding_far_end.h"
#include "link/dmViewer.h"
#include "mainwindow/window/main.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_LinkFlood(benchmark::State& state) {
  TFloodingFarEnd far;
  TBenchPrompter prompter(far.Port());
  TdatViewer store;
  TFrmMain window(w830::Variant());
  window.resize(700, 520);
  window.show();
  std::size_t received = 0;
  window.Connect2Click();
  if (!QTest::qWaitFor([&] { return window.Connected(); }, 10000)) {
    state.SkipWithError("could not connect to the far end");
    return;
  }
  auto forward = window.Link().OnRxData;
  window.Link().OnRxData = [&](const std::string& data) {
    received += data.size();
    forward(data);
  };

  std::vector<double> gaps;
  QTimer beat;
  beat.setTimerType(Qt::PreciseTimer);
  Clock::time_point last = Clock::now();
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  });
  const auto start = Clock::now();
  for (auto _ : state) {
    last = Clock::now();
    beat.start(1);
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    beat.stop();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  state.counters["longest_pass_ms"] = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
  state.counters["pass_p99_ms"] = Percentile(gaps, 0.99);
  state.counters["taken_MB_per_s"] = static_cast<double>(received) / seconds / 1e6;
  window.close();
}

BENCHMARK(BM_LinkFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
