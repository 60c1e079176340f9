/*
 * Keeps the port's settings and opens, configures and closes its device through the device layer.
 * Each setter stores its value and calls ApplyLineSettings, which writes to the device only while
 * the port is open, not loading and outside BeginUpdate/EndUpdate. Open creates the device,
 * applies buffer sizes and line settings, then starts the event threads; Close stops them before
 * closing the device.
 */
#include "serial/ports/CustomComPort.h"

#include <algorithm>
#include <cerrno>

#include "platform/guard.h"
#include "serial/device/TermiosDevice.h"

namespace {

bool IsComName(const std::string& port, int& number) {
  // The prefix is matched with case, so "com3" stays a path, and "COM0" or a name with a non-digit
  // after COM is rejected.
  if (port.size() < 4 || port.compare(0, 3, "COM") != 0) return false;
  number = 0;
  for (size_t i = 3; i < port.size(); ++i) {
    if (port[i] < '0' || port[i] > '9') return false;
    number = number * 10 + (port[i] - '0');
  }
  return number >= 1;
}

std::string DeviceOf(const std::string& port) {
  int number = 0;
  // Numbers start at 1, so COM3 opens /dev/ttyS2.
  return IsComName(port, number) ? "/dev/ttyS" + std::to_string(number - 1) : port;
}

}  // namespace

TCustomComPort::TCustomComPort(QObject* owner) : QObject(owner) {}

TCustomComPort::~TCustomComPort() {
  try {
    Close();
  } catch (const EComPort&) {
    // A port that is going away has no one left to tell.
  }
}

void TCustomComPort::Raise(int code) { throw EComPort(code, device_ ? device_->LastSystemError() : -1); }

void TCustomComPort::SetPort(const std::string& port) {
  if (port == port_) return;
  port_ = port;
  // Close runs to its end before it raises, so if it throws the port stays closed under the new
  // name.
  if (connected_ && !loading_) {
    Close();
    Open();
  }
}

void TCustomComPort::SetBaudRate(TBaudRateCode code) {
  if (code == baudRate_) return;
  baudRate_ = code;
  ApplyLineSettings();
}

void TCustomComPort::SetCustomBaudRate(int rate) {
  if (rate == customBaudRate_) return;
  customBaudRate_ = rate;
  ApplyLineSettings();
}

void TCustomComPort::SetStopBits(TStopBitsCode code) {
  if (code == stopBits_) return;
  stopBits_ = code;
  ApplyLineSettings();
}

void TCustomComPort::SetDataBits(TDataBitsCode code) {
  if (code == dataBits_) return;
  dataBits_ = code;
  ApplyLineSettings();
}

void TCustomComPort::SetDiscardNull(bool on) {
  if (on == discardNull_) return;
  discardNull_ = on;
  ApplyLineSettings();
}

void TCustomComPort::SetEventChar(char c) {
  if (c == eventChar_) return;
  eventChar_ = c;
  ApplyLineSettings();
}

void TCustomComPort::EndUpdate() {
  // An EndUpdate without a BeginUpdate does nothing; only the outermost one applies, buffer sizes
  // first.
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  ApplyBufferSizes();
  ApplyLineSettings();
}

// The line settings of Linux: DSR flow, DSR sensitivity and continuing after an
// XOFF have no counterpart there; RTS toggling is the device's RS-485 mode.
void TCustomComPort::ApplyLineSettings() {
  if (!Applies()) return;
  TSerLineState s;
  const std::string rate = BaudRateText(baudRate_);
  // Besides brCustom, a code outside the table is refused with error 7.
  if (baudRate_ != brCustom && rate.empty()) throw EComPort(7, EINVAL);
  if (dataBits_ < dbFive || dataBits_ > dbEight || stopBits_ < sbOneStopBit || stopBits_ > sbTwoStopBits ||
      parity_.Bits < prNone || parity_.Bits > prSpace)
    throw EComPort(7, EINVAL);
  // The table text is parsed, so br9600 gives 9600; a custom code uses CustomBaudRate instead.
  s.Baud = baudRate_ == brCustom ? customBaudRate_ : std::stoi(rate);
  // dbFive to dbEight are 0 to 3, so dbEight gives 8 bits.
  s.ByteSize = 5 + dataBits_;
  s.Parity = parity_.Bits;
  s.StopBits = stopBits_;
  // RTS handshake also turns on CTS output flow, and errors are replaced only with the parity
  // check on.
  s.OutxCtsFlow = flowControl_.OutCTSFlow || flowControl_.ControlRTS == rtsHandshake;
  s.OutX = flowControl_.XonXoffOut;
  s.InX = flowControl_.XonXoffIn;
  s.XonChar = flowControl_.XonChar;
  s.XoffChar = flowControl_.XoffChar;
  s.CheckParity = parity_.Check;
  s.ReplaceErrors = parity_.Check && parity_.Replace;
  s.ErrorChar = parity_.ReplaceChar;
  s.DiscardNull = discardNull_;
  // The event thread reads the watched character atomically; it is taken even if the device
  // refuses the settings.
  watchedChar_ = eventChar_;
  if (device_->SetLineState(s) < 0) Raise(7);
  // With DTR handshake the line is left as it is.
  if (flowControl_.ControlDTR != dtrHandshake && device_->SetDTR(flowControl_.ControlDTR == dtrEnable) < 0) Raise(12);
  const bool toggle = flowControl_.ControlRTS == rtsToggle;
  // RS-485 is switched off for every mode but toggle, and RTS is driven by hand only when enabled
  // or disabled.
  if (device_->SetRS485(toggle) < 0) Raise(12);
  if (flowControl_.ControlRTS != rtsHandshake && !toggle && device_->SetRTS(flowControl_.ControlRTS == rtsEnable) < 0)
    Raise(12);
}

// The kernel keeps its own queues; the input size bounds what the event thread
// holds for Read.
void TCustomComPort::ApplyBufferSizes() {
  if (!Applies()) return;
  std::lock_guard lock(lock_);
  // The queue limit is at least 2, so an input size of 0 gives 2; waking changed_ lets waiting
  // threads see the new limit.
  queueLimit_ = std::max(buffer_.InputSize(), 2);
  changed_.notify_all();
}

void TCustomComPort::Open() {
  if (connected_) return;
  if (OnBeforeOpen) OnBeforeOpen(this);
  device_ = deviceFactory_ ? deviceFactory_() : std::make_unique<TTermiosDevice>();
  if (device_->Open(DeviceOf(port_)) < 0) {
    // The error is read before the device is dropped.
    const int error = device_->LastSystemError();
    device_.reset();
    throw EComPort(1, error);
  }
  // Set before applying so that Applies lets the settings through; a failure undoes it and closes
  // the device.
  connected_ = true;
  try {
    ApplyBufferSizes();
    ApplyLineSettings();
  } catch (...) {
    device_->Close();
    device_.reset();
    connected_ = false;
    throw;
  }
  stop_ = false;
  // The shared state is reset while no event thread runs, so no lock is taken.
  queue_.clear();
  lineErrors_ = 0;
  pending_ = modemPending_ = 0;
  pendingOrder_.clear();
  failures_.clear();
  deliveryPosted_ = txPending_ = false;
  readFailure_ = 0;
  if (events_ != 0) {
    if (deliveryMode_ == 1) window_ = new TComEventWindow(this);
    eventThread_ = std::thread([this] { EventLoop(); });
    constexpr TComEvents modem = EventBit(evCTS) | EventBit(evDSR) | EventBit(evRLSD) | EventBit(evRing);
    // Changes count from the lines as they are now, which the open reports.
    int lines = 0;
    // The modem thread runs only for watched modem events and a modem status that could be read.
    if ((events_ & modem) && device_->GetModemStatus(lines) == 0)
      modemThread_ = std::thread([this, lines] { ModemLoop(lines); });
  }
  if (OnAfterOpen) OnAfterOpen(this);
  for (const TComEvent e : {evCTS, evDSR, evRLSD}) DeliverModem(e);
}

void TCustomComPort::SetConnected(bool on) {
  if (loading_) {
    connectAfterLoad_ = on;
    return;
  }
  if (on)
    Open();
  else
    Close();
}

void TCustomComPort::Loaded() {
  loading_ = false;
  if (!connectAfterLoad_) return;
  connectAfterLoad_ = false;
  Guarded([this] { Open(); });
}

void TCustomComPort::Close() {
  if (!connected_) return;
  // Links and handlers hear every line drop before the close begins.
  for (TComLink* link : links_) {
    link->CTSChange(false);
    link->DSRChange(false);
    link->RLSDChange(false);
  }
  if (OnCTSChange) OnCTSChange(this, false);
  if (OnDSRChange) OnDSRChange(this, false);
  if (OnRLSDChange) OnRLSDChange(this, false);
  if (OnBeforeClose) OnBeforeClose(this);
  // A device that hung up cannot purge, but it still closes.
  const bool inputPurged = device_->PurgeInput() >= 0;
  const bool purged = device_->PurgeOutput() >= 0 && inputPurged;
  const int purgeError = device_->LastSystemError();
  // The threads stop before the message receiver and the device go.
  StopThreads();
  delete window_;
  window_ = nullptr;
  device_->Close();
  device_.reset();
  connected_ = false;
  if (OnAfterClose) OnAfterClose(this);
  if (!purged) throw EComPort(5, purgeError);
}

void TCustomComPort::RegisterLink(TComLink* link) {
  // A null link or one already registered raises error 18.
  if (!link || std::find(links_.begin(), links_.end(), link) != links_.end()) throw EComPort(18);
  links_.push_back(link);
}

void TCustomComPort::UnregisterLink(TComLink* link) {
  const auto it = std::find(links_.begin(), links_.end(), link);
  if (it == links_.end()) throw EComPort(18);
  links_.erase(it);
}
