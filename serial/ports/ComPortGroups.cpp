/*
 * Keeps the port's settings groups and passes their changes on: flow control and parity call the
 * owner's ApplyLineSettings, and the buffer sizes call ApplyBufferSizes. Each Assign copies values
 * without telling the owner.
 */
#include "serial/ports/ComPortGroups.h"

void TComTimeouts::Assign(const TComTimeouts& o) {
  ReadInterval = o.ReadInterval;
  ReadTotalMultiplier = o.ReadTotalMultiplier;
  ReadTotalConstant = o.ReadTotalConstant;
  WriteTotalMultiplier = o.WriteTotalMultiplier;
  WriteTotalConstant = o.WriteTotalConstant;
}

// Hardware means RTS handshake with CTS flow and no XON/XOFF, and software means XON/XOFF both
// ways with RTS disabled and no CTS flow. Any other mix of these four is custom, so RTS enabled
// alone reads as custom. OutDSRFlow and ControlDTR play no part.
TFlowControl TComFlowControl::FlowControl() const {
  if (ControlRTS == rtsHandshake && OutCTSFlow && !XonXoffIn && !XonXoffOut) return fcHardware;
  if (ControlRTS == rtsDisable && !OutCTSFlow && XonXoffIn && XonXoffOut) return fcSoftware;
  if (ControlRTS != rtsDisable || OutCTSFlow || XonXoffIn || XonXoffOut) return fcCustom;
  return fcNone;
}

void TComFlowControl::SetFlowControl(TFlowControl value) {
  // Custom keeps the fields as they are, yet the owner is still told below.
  if (value != fcCustom) {
    ControlRTS = rtsDisable;
    OutCTSFlow = XonXoffIn = XonXoffOut = false;
    if (value == fcHardware) {
      ControlRTS = rtsHandshake;
      OutCTSFlow = true;
    } else if (value == fcSoftware) {
      XonXoffIn = XonXoffOut = true;
    }
  }
  Changed();
}

void TComFlowControl::Changed() {
  if (port_) port_->ApplyLineSettings();
}

void TComFlowControl::Assign(const TComFlowControl& o) {
  // The whole group is copied, owner included, so the owner is put back.
  TComGroupsOwner* port = port_;
  *this = o;
  port_ = port;
}

void TComParity::Changed() {
  if (port_) port_->ApplyLineSettings();
}

void TComParity::Assign(const TComParity& o) {
  Bits = o.Bits;
  Check = o.Check;
  Replace = o.Replace;
  ReplaceChar = o.ReplaceChar;
}

void TComBuffer::SetInputSize(int size) {
  // Zero and negative sizes are kept as given, while 1025 becomes 1024.
  input_ = size > 0 && size % 2 ? size - 1 : size;
  if (port_) port_->ApplyBufferSizes();
}

void TComBuffer::SetOutputSize(int size) {
  output_ = size > 0 && size % 2 ? size - 1 : size;
  if (port_) port_->ApplyBufferSizes();
}

void TComBuffer::Assign(const TComBuffer& o) {
  input_ = o.input_;
  output_ = o.output_;
}
