/*
 * Implements the serial port component: each setter stores its line, flow or handshake setting
 * and, while the port is open, also passes it to the dispatcher. InitPort builds a dispatcher for
 * the device path, publishes it under dispatcherLock_ and then re-sends the settings with force_
 * on. DonePort dumps trace and log, notifies the users, and then either drops the dispatcher or,
 * when called inside a delivery, leaves that to FinishCloseAfterDelivery. state_ moves from
 * psClosed to psOpen to psClosing and back, and openPending_ carries an open that was asked for
 * during a close. Data calls fetch the dispatcher anew on each call and may open the port on first
 * use.
 */
#include "serial/component/SerComPort.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/guard.h"
#include "platform/prompter.h"
#include "serial/component/ComSelectForm.h"
#include "serial/device/OpenRefusal.h"
#include "serial/core/SerErrorCodes.h"
#include "serial/core/SerExceptions.h"
#include "serial/device/TermiosDevice.h"

namespace {

// Auto-open may show the port prompt, so it is allowed only when an application exists and the
// caller runs on its thread.
bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

// For example, comNumber 1 gives /dev/ttyS0 and 3 gives /dev/ttyS2; ValidateComNumber keeps the
// unset value 0 from getting here.
std::string ComPortDeviceName(int comNumber) { return "/dev/ttyS" + std::to_string(comNumber - 1); }

TSerComPort::TSerComPort(QObject* owner) : TSerComPortDelivery(owner) {}

TSerComPort::~TSerComPort() {
  // DonePort's errors are swallowed, since a destructor must not throw.
  if (state_ == psOpen) {
    try {
      DonePort();
    } catch (const std::exception&) {
      // Nothing to tell anyone about a port that is going away.
    }
  }
  // A close deferred to the end of a delivery leaves the dispatcher in place; it is dropped here
  // under the lock in either case.
  std::lock_guard lock(dispatcherLock_);
  dispatcher_.reset();
}

std::string TSerComPort::DevicePath() const {
  return deviceName_.empty() ? ComPortDeviceName(comNumber_) : deviceName_;
}

void TSerComPort::Reopen() {
  // The trace and log states are saved around the close and put back before the open, so that
  // InitPort's SetTracing and SetLogging reapply the states that were set before.
  const TTraceLogState tracing = tracing_, logging = logging_;
  SetOpen(false);
  tracing_ = tracing;
  logging_ = logging;
  SetOpen(true);
}

void TSerComPort::Assign(const TSerComPort& source) {
  if (&source == this) return;
  // The port closes before any setting changes, so the next open uses only the copied settings.
  SetOpen(false);
  users_ = source.users_;
  nextUser_ = source.nextUser_;
  deviceLayer_ = source.deviceLayer_;
  deviceName_ = source.deviceName_;
  comNumber_ = source.comNumber_;
  baud_ = source.baud_;
  parity_ = source.parity_;
  dataBits_ = source.dataBits_;
  stopBits_ = source.stopBits_;
  inSize_ = source.inSize_;
  outSize_ = source.outSize_;
  promptForPort_ = source.promptForPort_;
  autoOpen_ = source.autoOpen_;
  dtr_ = source.dtr_;
  rts_ = source.rts_;
  hwFlow_ = source.hwFlow_;
  swFlow_ = source.swFlow_;
  xonChar_ = source.xonChar_;
  xoffChar_ = source.xoffChar_;
  bufferFull_ = source.bufferFull_;
  bufferResume_ = source.bufferResume_;
  AssignDiagnostics(source);
  useEventWord_ = source.useEventWord_;
  commNotificationLevel_ = source.commNotificationLevel_;
  rs485_ = source.rs485_;
  tapiMode_ = source.tapiMode_;
  deviceFactory_ = source.deviceFactory_;
  AssignTriggerEvents(source);
  OnPortOpen = source.OnPortOpen;
  OnPortClose = source.OnPortClose;
  // An open source's current triggers are kept in savedTriggers_ and restored by this port's next
  // InitPort.
  if (auto d = source.Dispatcher()) savedTriggers_ = d->Triggers();
}

void TSerComPort::SetDeviceLayer(TDeviceLayer layer) {
  // Only dlWin32 is accepted, and the layer cannot change while the port is open.
  if (state_ == psOpen || layer != dlWin32) return;
  deviceLayer_ = layer;
}

void TSerComPort::SetDeviceName(const std::string& name) {
  if (name == deviceName_) return;
  deviceName_ = name;
  if (state_ == psOpen) Reopen();
}

void TSerComPort::SetComNumber(int n) {
  if (n == comNumber_) return;
  comNumber_ = n;
  // A set DeviceName wins over the number, so a new number needs no reopen in that case.
  if (state_ == psOpen && deviceName_.empty()) Reopen();
}

std::shared_ptr<TSerDispatcher> TSerComPort::Dispatcher() const {
  std::lock_guard lock(dispatcherLock_);
  return dispatcher_;
}

// A closed port opens itself on first use when AutoOpen is on, but only on the GUI
// thread and never while loading.
std::shared_ptr<TSerDispatcher> TSerComPort::GetDispatcher() {
  auto d = Dispatcher();
  // Dispatcher() is checked first, so an open port never re-enters SetOpen.
  if (!d && state_ != psOpen && autoOpen_ && !loading_ && OnGuiThread()) {
    SetOpen(true);
    d = Dispatcher();
  }
  return d;
}

std::shared_ptr<TSerDispatcher> TSerComPort::RequireDispatcher() {
  auto d = GetDispatcher();
  if (!d) Check(SerErr::CommNotOpen);
  return d;
}

// While loading, a negative code comes back unchanged; otherwise CheckException decides whether it
// raises.
int TSerComPort::Check(int code) const { return loading_ && code < 0 ? code : CheckException(code); }

std::shared_ptr<TSerDispatcher> TSerComPort::DiagnosticsDispatcher() {
  // While closing, diagnostics get no dispatcher, rather than an error or an auto-open.
  if (state_ == psClosing) return nullptr;
  return RequireDispatcher();
}

void TSerComPort::ApplyLine() {
  // On a closed port the values are only stored; InitPort passes them to the dispatcher at the
  // next open.
  if (state_ != psOpen) return;
  Check(Dispatcher()->SetLine(baud_, parity_, stopBits_, dataBits_));
}

void TSerComPort::SetBaud(int baud) {
  if (baud == baud_) return;
  baud_ = baud;
  ApplyLine();
}

void TSerComPort::SetParity(TParity parity) {
  if (parity == parity_) return;
  parity_ = parity;
  ApplyLine();
}

void TSerComPort::SetDataBits(int bits) {
  if (bits == dataBits_) return;
  dataBits_ = bits;
  ApplyLine();
}

void TSerComPort::SetStopBits(int bits) {
  if (bits == stopBits_) return;
  stopBits_ = bits;
  ApplyLine();
}

void TSerComPort::SetDTR(bool on) {
  // force_ lets InitPort re-send a value that equals the stored one.
  if (on == dtr_ && !force_) return;
  // When the dispatcher returns 1 after Check, dtr_ keeps its old value.
  if (state_ == psOpen && Check(Dispatcher()->SetDTR(on)) == 1) return;
  dtr_ = on;
}

void TSerComPort::SetRTS(bool on) {
  if (on == rts_ && !force_) return;
  // When the dispatcher returns 1 after Check, rts_ keeps its old value.
  if (state_ == psOpen && Check(Dispatcher()->SetRTS(on)) == 1) return;
  rts_ = on;
}

// Handshaking holds the far end at BufferFull and resumes it at BufferResume:
// 90 % and 10 % of InSize for the lines, 75 % and 25 % for XON/XOFF.
void TSerComPort::ApplyFlow() {
  const bool receiveXon = swFlow_ == swfReceive || swFlow_ == swfBoth;
  if (hwFlow_ != 0 || receiveXon) {
    const int full = hwFlow_ != 0 ? 90 : 75, resume = hwFlow_ != 0 ? 10 : 25;
    // A level is recomputed only when it is 0 or out of range. Example with InSize 4096: hardware
    // flow gives (4096*90+50)/100 = 3686 and (4096*10+50)/100 = 410; XON/XOFF gives 3072 and 1024.
    if (bufferFull_ == 0 || bufferFull_ > inSize_) bufferFull_ = (inSize_ * full + 50) / 100;
    if (bufferResume_ == 0 || bufferResume_ > bufferFull_) bufferResume_ = (inSize_ * resume + 50) / 100;
  }
  if (state_ != psOpen) return;
  // The hardware options are shifted left four bits here, as in InitPort's open flags.
  Check(Dispatcher()->SetFlowControl(hwFlow_ << 4, swFlow_ == swfTransmit || swFlow_ == swfBoth, receiveXon, xonChar_,
                                     xoffChar_));
}

void TSerComPort::SetHWFlowOptions(int options) {
  if (options == hwFlow_ && !force_) return;
  hwFlow_ = options;
  // RTS or CTS handshaking cannot be combined with RS485, which drives RTS itself.
  if (options & (THWFlow::hwfUseRTS | THWFlow::hwfRequireCTS)) rs485_ = false;
  ApplyFlow();
}

void TSerComPort::SetBufferFull(int level) {
  bufferFull_ = level;
  ApplyFlow();
}

void TSerComPort::SetBufferResume(int level) {
  // A level above BufferFull becomes about a tenth of it: with BufferFull 3686 it becomes
  // (3686+5)/10 = 369.
  bufferResume_ = level > bufferFull_ ? (bufferFull_ + 5) / 10 : level;
  ApplyFlow();
}

void TSerComPort::SetRS485Mode(bool on) {
  if (on == rs485_ && !force_) return;
  rs485_ = on;
  if (on) {
    // The flow settings are applied before RTS is dropped; turning RS485 off leaves flow control
    // and RTS as they are.
    hwFlow_ &= ~(THWFlow::hwfUseRTS | THWFlow::hwfRequireCTS);
    ApplyFlow();
    SetRTS(false);
  }
  if (state_ == psOpen) Check(Dispatcher()->SetRS485(on));
}

void TSerComPort::SetSWFlowOptions(TSWFlowOptions options) {
  if (options == swFlow_ && !force_) return;
  swFlow_ = options;
  if (options != swfNone) {
    // Any software flow option resets both characters to 17 and 19, so custom characters must be
    // set after the option.
    xonChar_ = 17;
    xoffChar_ = 19;
  }
  ApplyFlow();
}

void TSerComPort::SetXOnChar(char c) {
  if (c == xonChar_ && !force_) return;
  xonChar_ = c;
  ApplyFlow();
}

void TSerComPort::SetXOffChar(char c) {
  if (c == xoffChar_ && !force_) return;
  xoffChar_ = c;
  ApplyFlow();
}

// A restart with the new size keeps a paused trace paused.
void TSerComPort::SetOpen(bool open) {
  // The comparison is with the requested state open_, not with state_.
  if (open == open_) return;
  if (loading_) {
    open_ = open;
    openAfterLoad_ = open;
    return;
  }
  if (!open) {
    open_ = false;
    openPending_ = false;
    DonePort();
  } else if (state_ != psClosed) {
    // An open asked for during a close becomes pending, and OpenIfPending runs it once the port
    // reaches psClosed.
    openPending_ = true;
  } else {
    InitPort();
  }
}

void TSerComPort::Loaded() {
  loading_ = false;
  if (!openAfterLoad_) return;
  openAfterLoad_ = false;
  try {
    InitPort();
  } catch (const std::exception& e) {
    // An open that fails after loading leaves the port closed and shows the error instead of
    // throwing.
    open_ = false;
    ShowException(e);
  }
}

void TSerComPort::ValidateComNumber() {
  // A prompt is needed only when neither a device name nor a port number is set.
  if (!deviceName_.empty() || comNumber_ != 0) return;
  if (!promptForPort_) CheckException(SerErr::NoPortSelected);
  TComSelectForm form;
  if (Prompter().ExecDialog(form) != mrOk || form.SelectedDevice().empty()) CheckException(SerErr::NoPortSelected);
  // The chosen device becomes DeviceName, so later opens do not prompt again.
  deviceName_ = form.SelectedDevice();
}

void TSerComPort::InitPort() {
  if (tapiMode_ != tmOn) ValidateComNumber();
  if (deviceLayer_ != dlWin32) CheckException(SerErr::NullApi);
  // A telephony line hands over an open device; no line does so here.
  if (tapiMode_ == tmOn) CheckException(SerErr::NotOpenedByTapi);
  // A new generation makes HandleDeliver and HandleFailure ignore events posted by earlier
  // dispatchers.
  const unsigned generation = ++generation_;
  auto d = std::make_shared<TSerDispatcher>(deviceFactory_ ? deviceFactory_() : std::make_unique<TTermiosDevice>(),
                                            DeliveryCallbacks(generation));
  const int flags = (dtr_ ? SerLineFlag::DTR : 0) | (rts_ ? SerLineFlag::RTS : 0) | (hwFlow_ << 4);
  int result = d->InitPort(DevicePath(), baud_, flags, outSize_, inSize_, stopBits_, dataBits_, parity_);
  // A device that does not exist is reported as BadId.
  if (result == SerErr::FileNotFound || result == SerErr::PathNotFound) result = SerErr::BadId;
  CheckOpenResult(result, DevicePath(), d->LastSystemError());
  {
    std::lock_guard lock(dispatcherLock_);
    // The dispatcher is published only after the device opened; state_ becomes psOpen before the
    // settings are re-sent, because each setter reaches the device only while the port is open.
    dispatcher_ = d;
  }
  state_ = psOpen;
  try {
    UpdateHandlerState();
    // With force_ set, each setter re-sends even a value equal to the stored one.
    force_ = true;
    SetTracing(tracing_);
    SetLogging(logging_);
    SetHWFlowOptions(hwFlow_);
    SetSWFlowOptions(swFlow_);
    SetXOnChar(xonChar_);
    SetXOffChar(xoffChar_);
    d->SetAvailThreshold(availThreshold_);
    SetDTR(dtr_);
    SetRTS(rts_);
    SetRS485Mode(rs485_);
    d->SetPriorityBoost(threadBoost_);
    force_ = false;
    open_ = true;
    if (savedTriggers_) d->RestoreTriggers(*savedTriggers_);
    // A user or handler that fails here fails the open: the port closes again.
    Notify(SerMsg::PortOpened);
    if (OnPortOpen) OnPortOpen(this);
  } catch (...) {
    force_ = false;
    open_ = false;
    // The dispatcher is taken out of view before it is shut down, and savedTriggers_ stays set for
    // the next attempt.
    state_ = psClosed;
    {
      std::lock_guard lock(dispatcherLock_);
      dispatcher_.reset();
    }
    d->DonePort();
    throw;
  }
  savedTriggers_.reset();
}

void TSerComPort::Notify(int message) {
  // Users are called on a copy, so that a user may register or deregister during the notice.
  const auto users = users_;
  for (const auto& [id, user] : users) user(this, message);
}

int TSerComPort::RegisterUser(TPortUser user) {
  users_.emplace_back(nextUser_, std::move(user));
  // Ids start at 1 and count up, so none is reused.
  return nextUser_++;
}

void TSerComPort::DeregisterUser(int id) {
  std::erase_if(users_, [id](const auto& entry) { return entry.first == id; });
}

void TSerComPort::DonePort() {
  if (state_ != psOpen) return;
  auto d = Dispatcher();
  std::string dumpError;
  // Trace and log are dumped while the port is still open; a failure does not stop the close, and
  // only the last message is kept and shown at the end.
  for (auto apply : {&TSerComPort::ApplyTrace, &TSerComPort::ApplyLog}) {
    try {
      (this->*apply)(tlDump);
    } catch (const std::exception& e) {
      dumpError = e.what();
    }
  }
  state_ = psClosing;
  Notify(SerMsg::PortClosing);
  // The current triggers are saved so that the next opening can restore them.
  savedTriggers_ = d->Triggers();
  d->DonePort();
  // A close from inside a delivery leaves the dispatcher to the delivery's end.
  const bool deferred = d->InAvailMessage();
  if (deferred)
    closeAfterDelivery_ = true;
  else
    FinishClose();
  // PortClosed is sent even when the close is deferred; state_ is then still psClosing.
  Notify(SerMsg::PortClosed);
  if (OnPortClose) OnPortClose(this);
  // An open asked for while closing follows the notices of the close.
  if (!deferred) OpenIfPending();
  if (!dumpError.empty()) ShowException(std::runtime_error(dumpError));
}

void TSerComPort::FinishClose() {
  closeAfterDelivery_ = false;
  {
    std::lock_guard lock(dispatcherLock_);
    dispatcher_.reset();
  }
  state_ = psClosed;
  // When an open is pending, open_ stays as it is, because the open follows at once.
  if (!openPending_) open_ = false;
}

void TSerComPort::FinishCloseAfterDelivery() {
  // Runs only for a close that was deferred during a delivery and has not finished yet.
  if (!closeAfterDelivery_ || state_ != psClosing) return;
  FinishClose();
  OpenIfPending();
}

void TSerComPort::OpenIfPending() {
  if (!openPending_ || state_ != psClosed) return;
  openPending_ = false;
  InitPort();
}

void TSerComPort::PutString(const std::string& s) {
  // Bytes written while the port is closing are dropped without an error.
  if (state_ == psClosing) return;
  auto d = GetDispatcher();
  if (!d) {
    Check(SerErr::CommNotOpen);
    return;
  }
  const int result = d->PutBlock(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  // A device that failed closes the port as soon as the GUI side hears of it;
  // until then the port is still open, and what is sent goes nowhere.
  if (result == SerErr::CommNotOpen && d->Failed()) return;
  Check(result);
}

char TSerComPort::GetChar() {
  if (state_ == psClosing) return '\0';
  auto d = RequireDispatcher();
  // RequireDispatcher gives null only while loading, and then the call yields '\0'.
  if (!d) return '\0';
  uint8_t byte = 0;
  Check(d->GetChar(byte));
  return static_cast<char>(byte);
}

std::string TSerComPort::GetBlock(int count) {
  // A count of zero or less yields an empty string without touching the dispatcher.
  if (state_ == psClosing || count <= 0) return std::string();
  auto d = RequireDispatcher();
  if (!d) return std::string();
  std::string bytes(static_cast<size_t>(count), '\0');
  Check(d->GetBlock(reinterpret_cast<uint8_t*>(bytes.data()), count));
  return bytes;
}

int TSerComPort::InBuffUsed() {
  // Buffer counts never auto-open the port; a closed port reports 0.
  auto d = Dispatcher();
  return d ? d->InBuffUsed() : 0;
}

int TSerComPort::OutBuffUsed() {
  auto d = Dispatcher();
  return d ? d->OutputUsed() : 0;
}

int TSerComPort::LineError() {
  if (state_ == psClosing) return 0;
  auto d = RequireDispatcher();
  return d ? d->LineError() : 0;
}

bool TSerComPort::LineBreak() {
  if (state_ == psClosing) return false;
  auto d = RequireDispatcher();
  return d && d->LineBreak();
}

int TSerComPort::ModemStatus() {
  if (state_ == psClosing) return 0;
  auto d = RequireDispatcher();
  return d ? d->ModemStatus() : 0;
}

void TSerComPort::ProcessComm() {
  // Does nothing while closing; a closed port may auto-open here, as in the data calls.
  if (state_ == psClosing) return;
  if (auto d = RequireDispatcher()) Check(d->Yield());
}
