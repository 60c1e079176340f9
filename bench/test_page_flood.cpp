// Either program's main window, offscreen, on its Test page, connected over TCP on
// 127.0.0.1 to a far end that floods it with weight lines for 10 s, in a real
// event loop as the program runs. Every 200 ms a person's Enter in the command
// field sends "IDN?" again. Reported: how far the resident memory grew after the
// first second (the reply box full by then), and key-to-wire, from the key's turn
// in the event queue to the command's arrival at the far end.
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_prompter.h"
#include "bench/flooding_far_end.h"
#include "link/dmViewer.h"
#include "mainwindow/window/main.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kFlood = std::chrono::seconds(10);
constexpr int kKeyPeriodMs = 200;

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void RunFor(Clock::duration span) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(span), &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_TestPageFlood(benchmark::State& state) {
  const bool w840 = state.range(0) == 1;
  TFloodingFarEnd far("IDN?;");
  TBenchPrompter prompter(far.Port());
  TdatViewer store(w840 ? TViewerModel::W840 : TViewerModel::W830);
  TFrmMain window(w840 ? w840::Variant() : w830::Variant());
  window.resize(700, 520);
  window.show();
  window.Connect2Click();
  if (!QTest::qWaitFor([&] { return window.Connected(); }, 10000)) {
    state.SkipWithError("could not connect to the far end");
    return;
  }
  auto& pages = *window.findChild<QTabWidget*>(QStringLiteral("PgCMain"));
  auto& edit = *window.findChild<QLineEdit*>(QStringLiteral("EdtSendStr"));
  pages.setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("TSTest")));
  QTest::keyClicks(&edit, QStringLiteral("IDN?"));

  std::vector<Clock::time_point> keys;
  QTimer typist;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    keys.push_back(Clock::now());
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r"));
  });
  double grewMB = 0;
  for (auto _ : state) {
    RunFor(kWarmUp);
    const double before = ResidentMB();
    double most = before;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { most = std::max(most, ResidentMB()); });
    watch.start(100);
    typist.start(kKeyPeriodMs);
    RunFor(kFlood - kWarmUp);
    typist.stop();
    watch.stop();
    grewMB = std::max(most, ResidentMB()) - before;
  }
  // The last key's command may still be on its way.
  (void)QTest::qWaitFor([&] { return far.WatchedArrivals().size() >= keys.size(); }, 2000);
  const std::vector<Clock::time_point> arrivals = far.WatchedArrivals();
  std::vector<double> latencies;
  for (std::size_t i = 0; i < std::min(keys.size(), arrivals.size()); ++i)
    latencies.push_back(std::chrono::duration<double, std::milli>(arrivals[i] - keys[i]).count());
  std::sort(latencies.begin(), latencies.end());
  state.counters["rss_growth_MB"] = grewMB;
  state.counters["keys"] = static_cast<double>(keys.size());
  state.counters["keys_on_wire"] = static_cast<double>(arrivals.size());
  state.counters["key_to_wire_max_ms"] = latencies.empty() ? 0 : latencies.back();
  state.counters["key_to_wire_median_ms"] = latencies.empty() ? 0 : latencies[latencies.size() / 2];
  window.close();
}

BENCHMARK(BM_TestPageFlood)->ArgName("w840")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
