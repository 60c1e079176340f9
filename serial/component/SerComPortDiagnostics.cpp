// The port's trace and dispatch log: their states, sizes and files, and the steps
// that start, pause, write and end them.
#include "platform/exepath.h"
#include "serial/component/SerComPortDiagnostics.h"
#include "serial/core/SerErrorCodes.h"

namespace {

// Resolves name with ResolveStoredPath and converts it to the local 8-bit encoding as a
// std::string, the form WriteTo takes.
std::string StoredPath(const QString& name) { return ResolveStoredPath(name).toLocal8Bit().toStdString(); }

}  // namespace

void TSerComPortDiagnostics::AssignDiagnostics(const TSerComPortDiagnostics& source) {
  // By the enum's order every state above tlOn becomes tlOff, so tlPause and the actions tlDump,
  // tlAppend, tlClear and tlAppendAndContinue all come over as off.
  tracing_ = source.tracing_ > tlOn ? tlOff : source.tracing_;
  logging_ = source.logging_ > tlOn ? tlOff : source.logging_;
  traceSize_ = source.traceSize_;
  logSize_ = source.logSize_;
  traceName_ = source.traceName_;
  logName_ = source.logName_;
  traceHex_ = source.traceHex_;
  logHex_ = source.logHex_;
  traceAllHex_ = source.traceAllHex_;
  logAllHex_ = source.logAllHex_;
}

void TSerComPortDiagnostics::SetTraceSize(unsigned size) {
  // Clamped, so a size above TSerTrace::kMaxSize is stored as kMaxSize; while the port is closed
  // only this stored size changes, and ApplyTrace uses it at the next start.
  traceSize_ = std::min<unsigned>(size, TSerTrace::kMaxSize);
  if (!PortOpen() || (tracing_ != tlOn && tracing_ != tlPause)) return;
  TSerTrace& trace = Dispatcher()->Trace();
  // A trace that is on or paused is started again with the new size, then paused again so a paused
  // trace stays paused.
  trace.Start(traceSize_);
  if (tracing_ == tlPause) trace.Pause();
}

void TSerComPortDiagnostics::SetLogSize(unsigned size) {
  // Same as SetTraceSize for the log, clamped to TSerDispatchLog::kMaxSize; Start also takes the
  // device path.
  logSize_ = std::min<unsigned>(size, TSerDispatchLog::kMaxSize);
  if (!PortOpen() || (logging_ != tlOn && logging_ != tlPause)) return;
  TSerDispatchLog& log = Dispatcher()->Log();
  log.Start(logSize_, DevicePath());
  if (logging_ == tlPause) log.Pause();
}

// The trace's states: on, paused, or off; the other values are actions that end in one of those.
void TSerComPortDiagnostics::ApplyTrace(TTraceLogState state) {
  TSerTrace& trace = Dispatcher()->Trace();
  const std::string file = StoredPath(traceName_);
  switch (state) {
    case tlOff: trace.Stop(); break;
    case tlOn:
      // An enabled trace is resumed rather than started again; only a trace not yet enabled is
      // started with traceSize_.
      if (trace.Enabled()) trace.Resume(); else trace.Start(traceSize_);
      break;
    case tlPause: trace.Pause(); break;
    // Returns before the final assignment, so tracing_ keeps its previous state and tlClear is
    // never stored.
    case tlClear: trace.Clear(); return;
    case tlDump:
    case tlAppend: {
      // tlDump writes a new file and tlAppend appends; a trace that is not enabled writes nothing
      // and gives 0, which Check passes.
      const int r = trace.Enabled() ? trace.WriteTo(file, state == tlAppend, traceHex_, traceAllHex_) : 0;
      // The trace is stopped and tracing_ set off before Check, so it has ended even when Check
      // raises on a failed write.
      trace.Stop();
      tracing_ = tlOff;
      Check(r);
      return;
    }
    case tlAppendAndContinue: {
      // A trace that was never started, or a failed write, leaves everything as it was.
      Check(trace.WriteTo(file, true, traceHex_, traceAllHex_));
      // Cleared after the write so the next append does not write these entries again, then
      // resumed so a paused trace records again.
      trace.Clear();
      trace.Resume();
      break;
    }
  }
  // tlOff, tlOn and tlPause are stored as given; tlAppendAndContinue ends with the trace running,
  // so it is stored as tlOn.
  tracing_ = state == tlAppendAndContinue ? tlOn : state;
}

// The same steps as ApplyTrace, applied to the dispatch log with the log's name, size and hex
// settings.
void TSerComPortDiagnostics::ApplyLog(TTraceLogState state) {
  TSerDispatchLog& log = Dispatcher()->Log();
  const std::string file = StoredPath(logName_);
  switch (state) {
    case tlOff: log.Stop(); break;
    case tlOn:
      if (log.Enabled()) log.Resume(); else log.Start(logSize_, DevicePath());
      break;
    case tlPause: log.Pause(); break;
    case tlClear: log.Clear(); return;
    case tlDump:
    case tlAppend: {
      const int r = log.Enabled() ? log.WriteTo(file, state == tlAppend, logHex_, logAllHex_) : 0;
      log.Stop();
      logging_ = tlOff;
      Check(r);
      return;
    }
    case tlAppendAndContinue: {
      Check(log.WriteTo(file, true, logHex_, logAllHex_));
      log.Clear();
      log.Resume();
      break;
    }
  }
  logging_ = state == tlAppendAndContinue ? tlOn : state;
}

void TSerComPortDiagnostics::SetTracing(TTraceLogState state) {
  if (!PortOpen()) {
    // While closed only a state is stored: tlOff and tlOn as given, anything above tlOn as tlOff.
    // For example, SetTracing(tlAppend) on a closed port writes nothing and leaves tracing_ at
    // tlOff.
    tracing_ = state > tlOn ? tlOff : state;
    return;
  }
  // While the port reapplies its settings, an unchanged tlOn still reaches ApplyTrace, which
  // starts the trace because it is not yet enabled.
  if (state == tracing_ && !Reapplying()) return;
  ApplyTrace(state);
}

void TSerComPortDiagnostics::SetLogging(TTraceLogState state) {
  if (!PortOpen()) {
    logging_ = state > tlOn ? tlOff : state;
    return;
  }
  if (state == logging_ && !Reapplying()) return;
  ApplyLog(state);
}

template <class D>
void TSerComPortDiagnostics::StepDiagnostic(D& (TSerDispatcher::*diagnostic)(), void (D::*step)(),
                                            TTraceLogState& state, TTraceLogState after) {
  auto d = DiagnosticsDispatcher();
  // A null dispatcher (the port is closing) makes the step do nothing.
  if (!d) return;
  D& diag = ((*d).*diagnostic)();
  // A diagnostic that is not enabled passes D::kNotEnabled to Check; when Check returns a negative
  // code, the step and the state change are both skipped.
  if (Check(diag.Enabled() ? SerErr::Ok : D::kNotEnabled) < 0) return;
  (diag.*step)();
  // The state is set only after the step has run; Clear passes the current state as after, so it
  // stays unchanged.
  state = after;
}

template <class D>
void TSerComPortDiagnostics::WriteDiagnostic(D& (TSerDispatcher::*diagnostic)(), const QString& fileName,
                                             bool append, bool hex, bool allHex, TTraceLogState& state) {
  auto d = DiagnosticsDispatcher();
  if (!d) return;
  D& diag = ((*d).*diagnostic)();
  // There is no enabled check here; WriteTo's result decides. A negative Check result returns
  // before Stop, so the diagnostic keeps its entries and its state.
  if (Check(diag.WriteTo(StoredPath(fileName), append, hex, allHex)) < 0) return;
  diag.Stop();
  state = tlOff;
}

void TSerComPortDiagnostics::TraceStart(unsigned size) {
  auto d = DiagnosticsDispatcher();
  if (!d) return;
  // The size is clamped as in SetTraceSize but is not stored in traceSize_, so a later restart
  // through ApplyTrace uses the stored size.
  d->Trace().Start(std::min<unsigned>(size, TSerTrace::kMaxSize));
  tracing_ = tlOn;
}

void TSerComPortDiagnostics::TraceWrite(const QString& fileName) {
  WriteDiagnostic(&TSerDispatcher::Trace, fileName, false, traceHex_, traceAllHex_, tracing_);
}

void TSerComPortDiagnostics::TraceAppend(const QString& fileName) {
  WriteDiagnostic(&TSerDispatcher::Trace, fileName, true, traceHex_, traceAllHex_, tracing_);
}

void TSerComPortDiagnostics::TraceClear() {
  StepDiagnostic(&TSerDispatcher::Trace, &TSerTrace::Clear, tracing_, tracing_);
}

void TSerComPortDiagnostics::TraceStop() {
  StepDiagnostic(&TSerDispatcher::Trace, &TSerTrace::Stop, tracing_, tlOff);
}

void TSerComPortDiagnostics::TraceResume() {
  StepDiagnostic(&TSerDispatcher::Trace, &TSerTrace::Resume, tracing_, tlOn);
}

void TSerComPortDiagnostics::TracePause() {
  StepDiagnostic(&TSerDispatcher::Trace, &TSerTrace::Pause, tracing_, tlPause);
}

void TSerComPortDiagnostics::LogStart(unsigned size) {
  auto d = DiagnosticsDispatcher();
  if (!d) return;
  // Like TraceStart: the clamped size is not stored in logSize_.
  d->Log().Start(std::min<unsigned>(size, TSerDispatchLog::kMaxSize), DevicePath());
  logging_ = tlOn;
}

void TSerComPortDiagnostics::LogWrite(const QString& fileName) {
  WriteDiagnostic(&TSerDispatcher::Log, fileName, false, logHex_, logAllHex_, logging_);
}

void TSerComPortDiagnostics::LogAppend(const QString& fileName) {
  WriteDiagnostic(&TSerDispatcher::Log, fileName, true, logHex_, logAllHex_, logging_);
}

void TSerComPortDiagnostics::LogClear() {
  StepDiagnostic(&TSerDispatcher::Log, &TSerDispatchLog::Clear, logging_, logging_);
}

void TSerComPortDiagnostics::LogStop() {
  StepDiagnostic(&TSerDispatcher::Log, &TSerDispatchLog::Stop, logging_, tlOff);
}

void TSerComPortDiagnostics::LogResume() {
  StepDiagnostic(&TSerDispatcher::Log, &TSerDispatchLog::Resume, logging_, tlOn);
}

void TSerComPortDiagnostics::LogPause() {
  StepDiagnostic(&TSerDispatcher::Log, &TSerDispatchLog::Pause, logging_, tlPause);
}
