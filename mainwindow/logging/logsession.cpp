/*
 * Runs a weight log with the indicator and drives the Log page's chart, doing all its outside work
 * through THost. Start opens the host's dialog, then asks for status format COF12, falling back to
 * COF11, and arms sampling. LogSample turns each reply into weight, decimals and status words and
 * appends one point to the chart. Link losses and file opens raise a supersession count, so a
 * start that is waiting in the dialog or on a query gives up. Stream holds nest and pause a
 * streamed log while the link is needed elsewhere. The other methods set up axes, zoom, scroll,
 * cursors and keys.
 */
#include "mainwindow/logging/logsession.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "mainwindow/logging/weightlogfile.h"
#include "platform/chart/chartmodel.h"

namespace {

constexpr int kWeightLimit = 999999;
constexpr int kWordLimit = 999;
constexpr int kDecimalsLimit = 32;
// Readings a first screen of the time axis holds.
constexpr double kSamplesPerScreen = 100.0;
// The channel traces take this share of the weight span each unit of level.
constexpr double kTraceScale = 30.0;

double Seconds(TLogSession::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A margin of a tenth of the span; an empty span gets one of its own size so the
// axis still spans something.
double Margin(double bottom, double top) {
  // Examples: bottom 2 and top 12 give a margin of 1. Both at 5 give 0.5. Both at 0 give 1.
  const double margin = (top - bottom) / 10;
  if (margin > 0) return margin;
  return top != 0 ? std::fabs(top) / 10 : 1.0;
}

}  // namespace

// Example: on a 2100 by 2970 page the rect is at (105, 297) and is 1890 wide and 2376 high.
QRect ChartPrintRect(int pageWidth, int pageHeight) {
  const int left = pageWidth / 20, top = pageHeight / 10;
  return QRect(left, top, pageWidth - left - left, pageHeight - top - top);
}

TLogSession::TLogSession(THost& host, TChartModel& chart) : host_(host), traces_(chart) {
  chart.SetRange(TAxisId::Bottom, 0, 100);
  chart.SetIncrement(TAxisId::Bottom, 10);
  chart.SetAxisTitle(TAxisId::Bottom, QStringLiteral("Time (secs)"));
  chart.SetRange(TAxisId::Left, -10, 10);
  chart.SetAxisTitle(TAxisId::Left, QStringLiteral("Weight (kg)"));
}

void TLogSession::BtnStartClick() {
  // One start at a time: its waits let events in, a second press among them.
  if (starting_) return;
  if (!host_.LinkActive()) {
    host_.ShowMessage(QStringLiteral("Instrument Not Connected"));
    return;
  }
  // LinkLost and OpenLog raise supersessions_ while the waits below run, so StartStands then fails
  // and the start stops without a log.
  const unsigned startedAt = supersessions_;
  starting_ = true;
  // The guard clears starting_ however the scope is left, including by an exception.
  struct TStarted {
    TLogSession& session;
    ~TStarted() { session.starting_ = false; }
  } started{*this};
  // The host sees starting_ set and disables Start for the length of the waits.
  host_.LogModeChanged();
  if (host_.AskLogSetup()) {
    // A link lost while the set-up was open has had its one box, the window's.
    if (StartStands(startedAt)) {
      choice_ = host_.LogChoice();
      Chart().ClearData();
      ShowAfresh();
      content_ = TLogContent::kLiveLog;
      // choice_ must already be read here, because the full setup takes the sample interval and
      // every channel's source from it.
      SetupChart(true);
      traces_.SetWeightTitle();
      // This may block on queries. Its result decides whether LogSample parses status word B.
      SelectLogFormat();
      // An unanswered format query's box is the action's one: it names the
      // channels that the log, running without status word B, cannot show.
      if (host_.Unanswered())
        host_.ShowMessage(NotRespondingText());
      else if (StartStands(startedAt))
        WarnUnsupportedChannels();
      if (StartStands(startedAt)) {
        logMode_ = choice_.mode;
        logStart_ = Now();
        // Set to -1 so the first sample's time always counts as later and triggers FillRepeats.
        lastSampleTime_ = -1.0;
        // Under a hold the stream is not started here. The last ReleaseStream starts it, since it
        // finds a streamed log whose stream is off.
        if (logMode_ == lmStreamed && holds_ == 0) {
          host_.Send("MSV?,0;");
          streamOn_ = true;
        }
      }
    }
  }
  // Cleared before the notice, so StartEnabled already reads true when the buttons update.
  starting_ = false;
  host_.LogModeChanged();
}

void TLogSession::BtnStopClick() {
  // Only a streamed log needs "STP;". A polled log stops once logMode_ is off.
  if (logMode_ == lmStreamed) host_.Send("STP;");
  logMode_ = lmOff;
  streamOn_ = false;
  host_.LogModeChanged();
}

void TLogSession::StopLogging() {
  if (logMode_ != lmOff) BtnStopClick();
}

void TLogSession::LinkLost() {
  // No "STP;" is sent because the link is gone. The raised count makes a start that is under way
  // give up.
  ++supersessions_;
  logMode_ = lmOff;
  streamOn_ = false;
  host_.LogModeChanged();
}

void TLogSession::OpenLog(const std::vector<std::string>& lines) {
  StopLogging();
  // Opening a file also supersedes a start that is waiting in its dialog or on a query.
  ++supersessions_;
  ShowAfresh();
  LoadLog(traces_, lines);
  content_ = TLogContent::kOpenedFile;
  SetupChart(false);
  AutoScaleChart();
  host_.LogModeChanged();
}

void TLogSession::FollowSettings() {
  if (content_ == TLogContent::kNothing) SetupChart(true);
}

void TLogSession::HoldStream() {
  // Only the first hold acts. Holds still count while nothing streams, so releases stay balanced.
  if (holds_++ > 0 || !streamOn_) return;
  // Off before the wait: whatever runs while it drains sees the stream stopped.
  streamOn_ = false;
  host_.StopStream();
}

void TLogSession::ReleaseStream() {
  // Only the last release acts, and only for a streamed log whose stream is off. If the link went
  // down meanwhile, the log is marked stopped instead.
  if (holds_ == 0 || --holds_ > 0 || logMode_ != lmStreamed || streamOn_) return;
  if (!host_.LinkActive()) {
    logMode_ = lmOff;
    host_.LogModeChanged();
    return;
  }
  host_.Send("MSV?,0;");
  streamOn_ = true;
}

void TLogSession::ShowAfresh() {
  if (Chart().Zoomed()) Chart().UndoZoom();
  autoScrollOff_ = false;
}

void TLogSession::SetTimeRange(double min, double max) {
  TChartModel& chart = Chart();
  const TChartModel::TUpdate update(chart);
  chart.SetRange(TAxisId::Bottom, min, max);
  chart.SetIncrement(TAxisId::Bottom, NiceStep(chart.Bottom().Span()));
}

void TLogSession::SelectLogFormat() {
  host_.SetBusyCursor(true);
  const std::string prefix = host_.AddressPrefix();
  cof12Supported_ = host_.QueryAck(prefix + "COF12;");
  if (!cof12Supported_) host_.QuerySet(prefix + "COF11;");
  host_.SetBusyCursor(false);
}

QString TLogSession::UnreadableChannels() const {
  QString list;
  for (int i = 0; i < TLogTraces::kChannels; ++i) {
    const int source = traces_.Info(i).Source();
    // Indices 7 to 10 are I/O 5 to 8, whose maskA is 0, so only word B carries them.
    if (source >= 7)
      list += QStringLiteral("Digital %1: %2, ")
                  .arg(i + 1)
                  .arg(QString::fromLatin1(LogSignalNames[static_cast<std::size_t>(source)].name));
  }
  return list;
}

std::optional<QString> TLogSession::UnsupportedChannelsWarning() const {
  if (cof12Supported_) return std::nullopt;
  const QString list = UnreadableChannels();
  if (list.isEmpty()) return std::nullopt;
  return QStringLiteral("Your indicator doesn't support COF12, therefore the following IOs cannot be logged: ") +
         list + QStringLiteral(". To log IOs 5 to 8 please upgrade the indicator.");
}

QString TLogSession::NotRespondingText() const {
  QString list = UnreadableChannels();
  const QString silence = QStringLiteral("Instrument Not Responding");
  if (list.isEmpty()) return silence;
  // Drops the trailing ", " left after the last entry.
  list.chop(2);
  return silence + QStringLiteral(". Without an answer to COF12 the following IOs cannot be logged: ") + list +
         QLatin1Char('.');
}

void TLogSession::WarnUnsupportedChannels() {
  if (const auto text = UnsupportedChannelsWarning()) host_.Warn(*text);
}

void TLogSession::SetNextSampleDue(Clock::time_point now) {
  // With an interval of 0 every reply is already due.
  nextSampleDue_ = now + std::chrono::milliseconds(sampleInterval_);
}

void TLogSession::LogSample(const std::string& reply, Clock::time_point arrived) {
  if (logMode_ == lmOff) return;
  parser_.ParseReply(reply, false, false);
  int32_t weight = 0, decimals = 0, wordA = 0, wordB = 0;
  // A value outside its limits rejects the whole reply, so no point is added. Word B is read only
  // when COF12 was acknowledged.
  if (!parser_.GetInteger(0, weight, -kWeightLimit, kWeightLimit) ||
      !parser_.GetInteger(1, decimals, 0, kDecimalsLimit) || !parser_.GetInteger(2, wordA, 0, kWordLimit) ||
      (cof12Supported_ && !parser_.GetInteger(3, wordB, 0, kWordLimit)))
    return;
  const double t = Seconds(arrived - logStart_);
  // This runs before the append, so a run of equal times that ends at the previous point is spread
  // once a later time arrives.
  if (t > lastSampleTime_) FillRepeats();
  lastSampleTime_ = t;
  // A polled log drops replies that come before the next due time. A streamed log takes every
  // reply.
  if (logMode_ != lmStreamed && arrived < nextSampleDue_) return;
  SetNextSampleDue(arrived);
  TChartModel& chart = Chart();
  // Example: on a 0 to 100 axis with a step of 50, a sample at 100.2 s scrolls the axis to 50 to
  // 150.
  if (t > chart.Bottom().max && !chart.Zoomed() && !autoScrollOff_)
    SetTimeRange(chart.Bottom().min + scrollStep_, chart.Bottom().max + scrollStep_);
  TSamplePoints points;
  for (int i = 0; i < TLogTraces::kChannels; ++i) traces_.Info(i).AddStatus(cof12Supported_, wordA, wordB, points);
  // Example: a raw weight of 12345 with divisor 100 is drawn as 123.45.
  chart.Append(t, static_cast<double>(weight) / scaleDivisor_, points.bits, points.present);
}

// Replies that carry one time (the clock did not move between them) are spread
// evenly back towards the time before them once a later time arrives; the weight
// and every channel share the time column, so all of them move alike.
void TLogSession::FillRepeats() {
  const TSampleColumns& data = Chart().Data();
  const std::size_t n = data.Size();
  // Fewer than three points leave no run between two distinct times to spread.
  if (n < 3) return;
  const double b = data.Time(n - 1);
  std::size_t i = 0;
  while (i <= n - 2 && data.Time(n - 2 - i) == b) ++i;
  // If every point shares the last time, there is no earlier time to spread back towards.
  if (i == n - 1) return;
  const double f = data.Time(n - 2 - i);
  // Example: times 1,2,2,2 give i=2 and f=1. Indices 2 and 1 become 1.667 and 1.333, and the last
  // point stays at 2.
  for (std::size_t j = 0; j < i; ++j)
    Chart().SetTime(n - 2 - j, b + (f - b) * static_cast<double>(j + 1) / static_cast<double>(i + 1));
}

void TLogSession::SetupChart(bool full) {
  TChartModel& chart = Chart();
  if (full) {
    const TChartInputs in = host_.ChartInputs();
    scaleDivisor_ = 1;
    // Example: 2 decimals with high resolution give a divisor of 1000.
    for (int i = 0; i < std::clamp(in.decimals, 0, 5); ++i) scaleDivisor_ *= 10;
    if (in.highResolution) scaleDivisor_ *= 10;
    // Example: a full scale of 50000 with divisor 100 gives a weight axis from -500 to 500.
    const double weightMax = static_cast<double>(in.secondRangeScale ? in.fullScale2 : in.fullScale1) / scaleDivisor_;
    chart.SetRange(TAxisId::Left, -weightMax, weightMax);
    unitsText_ = in.unitsText;
    chart.SetAxisTitle(TAxisId::Left, QStringLiteral("Weight (%1)").arg(unitsText_));
    sampleInterval_ = choice_.sampleIntervalMs;
    SetNextSampleDue(Now());
    for (int i = 0; i < TLogTraces::kChannels; ++i)
      traces_.Info(i).SetSource(choice_.sources[static_cast<std::size_t>(i)]);
    // Example: 500 ms gives a 50 s axis. Auto at 50 readings per second gives a 0.02 s period,
    // under 0.1, so the axis is 10 s.
    const double period = sampleInterval_ > 0 ? sampleInterval_ / 1000.0 : 1.0 / std::max(in.updateRate, 1);
    chart.SetRange(TAxisId::Bottom, 0, period < 0.1 ? 10.0 : period * kSamplesPerScreen);
    // Scrolling moves by half of the first screen, for example 25 s on a 50 s axis.
    scrollStep_ = chart.Bottom().max / 2;
  }
  chart.SetIncrement(TAxisId::Bottom, NiceStep(chart.Bottom().Span()));
  // Example: a weight span of 1000 gives a multiplier of 33.33 per unit of level.
  const double multiplier = chart.Left().Span() / kTraceScale;
  for (int i = 0; i < TLogTraces::kChannels; ++i) chart.SetMultiplier(traces_.Info(i).Series(), multiplier);
}

void TLogSession::AutoScaleChart() {
  TChartModel& chart = Chart();
  double first = 0, last = 0;
  // A log whose last time is 0 still gets an axis from 0 to 1.
  if (chart.WeightTimes(first, last)) SetTimeRange(0, last > 0 ? last : 1.0);
  double bottom = 0, top = 0;
  if (chart.LeftValues(bottom, top)) {
    const double margin = Margin(bottom, top);
    chart.SetRange(TAxisId::Left, bottom - margin, top + margin);
  }
}

void TLogSession::ChartDblClick() {
  TChartModel& chart = Chart();
  double bottom = 0, top = 0;
  if (chart.LeftValues(bottom, top)) {
    const double margin = Margin(bottom, top);
    chart.SetRange(TAxisId::Left, bottom - margin, top + margin);
  }
  double first = 0, last = 0;
  // If first and last are equal, the axis is one second wide from first.
  if (chart.WeightTimes(first, last)) SetTimeRange(first, last > first ? last : first + 1.0);
}

void TLogSession::ChartZoom() { SetupChart(false); }

void TLogSession::ChartUndoZoom() {
  autoScrollOff_ = false;
  SetupChart(false);
}

QString TLogSession::ChartMouseDown(bool leftButton, bool rightButton, bool shift, int x, int y) {
  TChartModel& chart = Chart();
  // A right click stops auto-scrolling until the zoom is undone or new content is shown.
  if (rightButton) autoScrollOff_ = true;
  // Shift with the right button keeps the first cursor and places the second. Shift with the left
  // button starts over at the first. A plain click clears both.
  if (!(shift && rightButton)) chart.SetCursor(0, {});
  chart.SetCursor(1, {});
  if (shift && chart.PlotRect().contains(x, y) && (leftButton || rightButton)) {
    const TChartMapping map = chart.Mapping();
    chart.SetCursor(leftButton ? 0 : 1, {x, y, map.Time(x), map.Value(y)});
  }
  return CursorLabel();
}

QString TLogSession::CursorLabel() const {
  const TChartModel& chart = traces_.Chart();
  const TChartCursor& first = chart.Cursor(0);
  const TChartCursor& second = chart.Cursor(1);
  const QChar mark = chart.DecimalChar();
  // One cursor gives the value at its time. Two give the absolute differences in value and in
  // time.
  if (!first.Drawn()) return QString();
  if (!second.Drawn())
    return FormatChartValue(first.value, mark) + ' ' + unitsText_ + QStringLiteral("   at   ") +
           FormatChartValue(first.time, mark) + QStringLiteral(" sec");
  return FormatChartValue(std::fabs(second.value - first.value), mark) + ' ' + unitsText_ +
         QStringLiteral("   over   ") + FormatChartValue(std::fabs(second.time - first.time), mark) +
         QStringLiteral(" secs");
}

void TLogSession::ZoomBy(double endsMove) {
  TChartModel& chart = Chart();
  const TChartAxis& x = chart.Bottom();
  const TChartAxis& y = chart.Left();
  // Each end moves in by endsMove of the span. On 0 to 100, 0.25 gives 25 to 75, and -0.5 gives
  // -50 to 150.
  chart.Zoom(x.min + x.Span() * endsMove, x.max - x.Span() * endsMove, y.min + y.Span() * endsMove,
             y.max - y.Span() * endsMove);
  ChartZoom();
}

bool TLogSession::KeyDown(int key, bool shift) {
  TChartModel& chart = Chart();
  // With Shift held, arrows move a whole screen; without it they move a tenth.
  const double share = shift ? 1.0 : 0.1;
  const TChartAxis& x = chart.Bottom();
  const TChartAxis& y = chart.Left();
  switch (key) {
    case Qt::Key_PageUp:
      ZoomBy(0.25);
      return true;
    case Qt::Key_PageDown:
      ZoomBy(-0.5);
      return true;
    case Qt::Key_Home:
      AutoScaleChart();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const double move = x.Span() * share * (key == Qt::Key_Left ? -1 : 1);
      SetTimeRange(x.min + move, x.max + move);
      return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const double move = y.Span() * share * (key == Qt::Key_Down ? -1 : 1);
      chart.SetRange(TAxisId::Left, y.min + move, y.max + move);
      return true;
    }
    default:
      return false;
  }
}

void TLogSession::ClearChart() {
  Chart().ClearData();
  // While a log runs or is starting, only the data goes. Its axes and content stay for the samples
  // still to come.
  if (logMode_ != lmOff || starting_) return;
  content_ = TLogContent::kNothing;
  ShowAfresh();
  SetupChart(true);
}

void TLogSession::ApplyChartSetup(const QString& title, double start, double end, double minWeight,
                                  double maxWeight) {
  TChartModel& chart = Chart();
  chart.SetTitle(title);
  SetTimeRange(start, end);
  chart.SetRange(TAxisId::Left, minWeight, maxWeight);
}
