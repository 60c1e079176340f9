/*
 * Keeps one port's line settings, handshake state and reported modem and error status under one
 * lock. SetLine, SetFlowControl and SetRS485 reprogram the device, then drive DTR and RTS back to
 * the levels recorded in dtr_ and rts_ wherever no handshake or RS-485 owns those lines. The
 * status and worker threads feed modem lines and line errors in, and ModemStatus, LineError and
 * LineBreak read and clear what they report.
 */
#include "serial/core/SerLineControl.h"

#include <algorithm>
#include <utility>

#include "serial/core/SerErrorCodes.h"

// Any nonzero StopBits counts as two bits. With 8 data bits, no parity and one stop bit this gives
// 1 + 8 + 0 + 1 = 10, so 9600 baud carries 960 bytes per second.
int BitsPerChar(const TSerLineState& line) {
  return 1 + line.ByteSize + (line.Parity ? 1 : 0) + (line.StopBits ? 2 : 1);
}

void TSerLineControl::Reset(int lineFlags) {
  std::lock_guard lock(lock_);
  lineErrors_ = 0;
  dtrFlow_ = lineFlags & SerLineFlag::UseDTR;
  // Either flag puts RTS under handshake, and dtr_ and rts_ keep their last levels.
  rtsFlow_ = lineFlags & (SerLineFlag::UseRTS | SerLineFlag::RequireCTS);
}

int TSerLineControl::ApplyLineLocked(const TSerLineState& state) {
  const int result = device_.SetLineState(state);
  if (result < 0) return result;
  // Programming the line may drop the lines that the device handles itself.
  if (!dtrFlow_) device_.SetDTR(dtr_);
  if (!rtsFlow_ && !rs485_) device_.SetRTS(rts_);
  return SerErr::Ok;
}

int TSerLineControl::SetLine(int baud, int parity, int stopBits, int dataBits,
                             const std::function<void(const TSerLineState&)>& drain) {
  if (baud < 0) return SerErr::BadBaudRate;
  if (dataBits != 9 && (dataBits < 5 || dataBits > 8)) return -2003;
  if (parity < 0 || parity > 5) return SerErr::BadArgument;
  // Lays the requested values over a base state. A stopBits of 0 or 1 gives StopBits 0, and other
  // values but 3 give 2; with 5 data bits it gives StopBits 1, which BitsPerChar counts as two.
  auto withValues = [&](TSerLineState s) {
    if (baud != 0) s.Baud = baud;
    if (parity != 5) s.Parity = parity;
    if (dataBits != 9) s.ByteSize = dataBits;
    if (stopBits != 3) {
      const int stop = stopBits == 0 ? 1 : std::min(stopBits, 2);
      s.StopBits = stop == 1 ? 0 : 2;
      if (s.ByteSize == 5) s.StopBits = 1;
    }
    s.Raw = true;
    // A device without error counters would hand on a byte with a parity error as NUL.
    s.CheckParity = false;
    s.DiscardNull = s.ReplaceErrors = false;
    s.ErrorChar = 0;
    return s;
  };
  TSerLineState current;
  {
    std::lock_guard lock(lock_);
    const int r = device_.GetLineState(current);
    if (r < 0) return r;
  }
  // An unchanged line skips the drain and only refreshes the rate.
  if (withValues(current) == current) {
    bytesPerSecond_ = current.Baud / BitsPerChar(current);
    return SerErr::Ok;
  }
  drain(current);
  // The state is read again, as it may have changed while drain ran without the lock.
  std::lock_guard lock(lock_);
  const int r = device_.GetLineState(current);
  if (r < 0) return r;
  const TSerLineState wanted = withValues(current);
  const int result = ApplyLineLocked(wanted);
  if (result == SerErr::Ok) bytesPerSecond_ = wanted.Baud / BitsPerChar(wanted);
  return result;
}

int TSerLineControl::SetDTR(bool on) {
  std::lock_guard lock(lock_);
  // Under handshake the level is not recorded, so leaving the handshake restores the earlier one.
  if (dtrFlow_) return 1;
  dtr_ = on;
  const int r = device_.SetDTR(on);
  return r < 0 ? r : 0;
}

int TSerLineControl::SetRTS(bool on) {
  std::lock_guard lock(lock_);
  if (rtsFlow_) return 1;
  rts_ = on;
  // Under RS-485 the level is only recorded, and switching RS-485 off drives it.
  if (rs485_) return 0;
  const int r = device_.SetRTS(on);
  return r < 0 ? r : 0;
}

int TSerLineControl::SetFlowControl(int hwFlags, bool xonXoffOut, bool xonXoffIn, char xonChar, char xoffChar) {
  std::lock_guard lock(lock_);
  const bool wasDtrFlow = dtrFlow_, wasRtsFlow = rtsFlow_;
  dtrFlow_ = hwFlags & SerLineFlag::UseDTR;
  rtsFlow_ = hwFlags & (SerLineFlag::UseRTS | SerLineFlag::RequireCTS);
  TSerLineState current;
  int result = device_.GetLineState(current);
  if (result < 0) return result;
  TSerLineState wanted = current;
  wanted.OutxCtsFlow = rtsFlow_;
  wanted.OutX = xonXoffOut;
  wanted.InX = xonXoffIn;
  wanted.XonChar = xonChar;
  wanted.XoffChar = xoffChar;
  if (!(wanted == current)) result = device_.SetLineState(wanted);
  if (result < 0) return result;
  // A line that leaves handshake control takes the state it was last given.
  if (wasDtrFlow && !dtrFlow_) device_.SetDTR(dtr_);
  if (wasRtsFlow && !rtsFlow_ && !rs485_) device_.SetRTS(rts_);
  return SerErr::Ok;
}

int TSerLineControl::SetRS485(bool on) {
  std::lock_guard lock(lock_);
  if (on == rs485_) return SerErr::Ok;
  const int r = device_.SetRS485(on);
  if (r < 0) return r;
  rs485_ = on;
  if (!on && !rtsFlow_) device_.SetRTS(rts_);
  return SerErr::Ok;
}

void TSerLineControl::SetLines(int bits) {
  std::lock_guard lock(lock_);
  modemStatus_ = bits & SerModem::Lines;
}

int TSerLineControl::LinesChanged(int bits, bool ring) {
  std::lock_guard lock(lock_);
  // Lines that differ from the last status move down one nibble as change bits, so a line at 0x20
  // going down sets 0x02. Change bits not yet read stay until ModemStatus clears them.
  const int delta = ((modemStatus_ ^ bits) & SerModem::Lines) >> 4;
  modemStatus_ = (bits & SerModem::Lines) | (modemStatus_ & 0x0F) | delta | (ring ? 0x04 : 0);
  return modemStatus_;
}

int TSerLineControl::Lines() {
  std::lock_guard lock(lock_);
  return modemStatus_ & SerModem::Lines;
}

int TSerLineControl::ModemStatus() {
  std::lock_guard lock(lock_);
  const int status = modemStatus_;
  modemStatus_ &= SerModem::Lines;
  return status;
}

void TSerLineControl::AddLineErrors(int errors) {
  std::lock_guard lock(lock_);
  // A failure mark of -1 stays until LineError reports it.
  if (lineErrors_ >= 0) lineErrors_ |= errors;
}

void TSerLineControl::MarkFailure() {
  std::lock_guard lock(lock_);
  lineErrors_ = -1;
}

int TSerLineControl::PendingErrors() {
  std::lock_guard lock(lock_);
  return lineErrors_;
}

int TSerLineControl::LineError() {
  std::lock_guard lock(lock_);
  if (lineErrors_ == -1) {
    lineErrors_ = 0;
    return 10;
  }
  // The table order sets which error is reported, and a hit clears all low-nibble bits along with
  // it.
  static constexpr std::pair<int, int> kCodes[] = {{SerLineError::Overflow, 1},
                                                   {SerLineError::Overrun, 2},
                                                   {SerLineError::Parity, 3},
                                                   {SerLineError::Framing, 4},
                                                   {SerLineError::Break, 9}};
  for (const auto& [bit, code] : kCodes) {
    if (!(lineErrors_ & bit)) continue;
    lineErrors_ &= ~0x0F;
    return code;
  }
  return 0;
}

bool TSerLineControl::LineBreak() {
  std::lock_guard lock(lock_);
  // Nothing is reported while a failure is pending.
  if (lineErrors_ < 0 || !(lineErrors_ & SerLineError::Break)) return false;
  lineErrors_ &= ~SerLineError::Break;
  return true;
}
