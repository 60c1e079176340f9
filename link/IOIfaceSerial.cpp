#include "link/IOIfaceSerial.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/guard.h"

std::string SerialDeviceOf(const QString& name) {
  if (name.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) {
    const QString digits = name.mid(3);
    bool ok = digits.isEmpty();
    const int number = ok ? 1 : digits.toInt(&ok);
    if (ok && number >= 0) return ComPortDeviceName(number == 0 ? 1 : number);
  }
  // A name without a folder is a device's name, never a file in the working folder.
  if (!name.isEmpty() && !name.contains(QLatin1Char('/'))) return "/dev/" + name.toLocal8Bit().toStdString();
  return name.toLocal8Bit().toStdString();
}

TIOIfaceSerial::TIOIfaceSerial(TViewerModel model) : model_(model), port_(std::make_unique<TSerComPort>()) {
  // A link that lost its device must not open it again behind the window's back.
  port_->SetAutoOpen(false);
  // The connection dialog names the port; a form that asks again is never shown.
  port_->SetPromptForPort(false);
  port_->SetOnTriggerAvail([this](TSerComPort* port, int count) { TriggerAvail(port, count); });
  port_->OnPortClose = [this](TSerComPort*) { PortClosed(); };
}

TIOIfaceSerial::~TIOIfaceSerial() {
  Unbind();
  port_->OnPortClose = nullptr;
  port_.reset();
}

bool TIOIfaceSerial::GetActive() const { return port_->Open(); }

void TIOIfaceSerial::Open() {
  port_->SetOpen(true);
  connected_ = true;
  FireConnect();
}

void TIOIfaceSerial::Close() {
  closing_ = true;
  port_->SetOpen(false);
  closing_ = false;
  if (!connected_) return;
  connected_ = false;
  FireDisconnect();
}

void TIOIfaceSerial::Send(const std::string& data) {
  if (!GetActive()) return;
  port_->PutString(data);
}

QString TIOIfaceSerial::GetDescription() const { return QString::fromLocal8Bit(port_->DevicePath().c_str()); }

void TIOIfaceSerial::SetComPort(const QString& name) { port_->SetDeviceName(SerialDeviceOf(name)); }

void TIOIfaceSerial::SetParity(int parity) {
  port_->SetParity(static_cast<TParity>(parity));
  if (model_ != TViewerModel::W830) return;
  port_->SetRTS(false);
  port_->SetDTR(true);
}

void TIOIfaceSerial::TriggerAvail(TSerComPort* port, int count) {
  std::string data = port->GetBlock(count);
  const Clock::time_point readAt = Clock::now();
  QMetaObject::invokeMethod(
      this, [this, data = std::move(data), readAt] { Guarded([&] { FireRxData(data, readAt); }); },
      Qt::QueuedConnection);
}

// A device that is no longer there was unplugged (a USB adapter) or its far end
// closed (a pseudo-terminal); otherwise the system says what failed.
QString TIOIfaceSerial::LossText() const {
  const std::string path = port_->DevicePath();
  const int error = port_->FaultError();
  struct stat node {};
  const bool gone = ::stat(path.c_str(), &node) != 0 && errno == ENOENT;
  if (gone || error == ENODEV || error == ENXIO)
    return QStringLiteral("The serial port %1 went away (unplugged?).").arg(GetDescription());
  if (error != 0)
    return QStringLiteral("The serial port %1 failed: %2.").arg(GetDescription(), QString::fromLocal8Bit(std::strerror(error)));
  return QStringLiteral("The serial port %1 was hung up.").arg(GetDescription());
}

// The port closed without being asked: the device hung up or failed.
void TIOIfaceSerial::PortClosed() {
  if (closing_ || !connected_) return;
  connected_ = false;
  const QString loss = LossText();
  QMetaObject::invokeMethod(this, [this, loss] { Guarded([&] { FireDisconnect(loss); }); }, Qt::QueuedConnection);
}
