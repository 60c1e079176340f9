/*
 * A selector fills a combo box with the values of one port setting, keeps the value picked for
 * each kind, and reads or writes that value on a linked port. The combo box feeds the user's picks
 * to the selector and shows the port's value when linked. ChooseProperty must come first, since
 * TakeText, ApplyToPort and ReadFromPort all act on the kind it chose.
 */
#include "serial/ports/ComSetCtl.h"

#include "serial/ports/CustomComPort.h"

namespace {

QStringList ItemsOf(TComProperty property) {
  auto fromStd = [](const std::vector<std::string>& v) {
    QStringList out;
    for (const auto& s : v) out << QString::fromStdString(s);
    return out;
  };
  switch (property) {
    case cpPort: {
      std::vector<std::string> ports;
      // Listing the ports can raise EComPort, which passes out through ChooseProperty before it
      // changes anything.
      EnumComPorts(ports);
      return fromStd(ports);
    }
    case cpBaudRate: return fromStd(BaudRateTexts());
    // These lists match the tables in ComSet.cpp, so each item's text converts back to its code.
    case cpDataBits: return {"5", "6", "7", "8"};
    case cpStopBits: return {"1", "1.5", "2"};
    case cpParity: return {"None", "Odd", "Even", "Mark", "Space"};
    case cpFlowControl: return {"Hardware", "Software", "None", "Custom"};
    case cpNone: break;
  }
  return {};
}

}  // namespace

void TComSelect::ChooseProperty(TComProperty property) {
  const QStringList items = ItemsOf(property);
  property_ = property;
  list_.clear();
  list_.addItems(items);
}

void TComSelect::Keep(const QString& text) {
  const std::string t = text.toStdString();
  switch (property_) {
    case cpPort: PortName = text; break;
    // A text no table knows gives that table's fallback, such as br9600 for baud rates.
    case cpBaudRate: BaudRate = BaudRateFromText(t); break;
    case cpDataBits: DataBits = DataBitsFromText(t); break;
    case cpStopBits: StopBits = StopBitsFromText(t); break;
    case cpParity: Parity = ParityFromText(t); break;
    case cpFlowControl: FlowControl = FlowControlFromText(t); break;
    case cpNone: break;
  }
}

void TComSelect::TakeText(const QString& text) {
  Keep(text);
  if (AutoApply) ApplyToPort();
}

void TComSelect::ApplyToPort() {
  if (!Port) return;
  switch (property_) {
    case cpPort: Port->SetPort(PortName.toStdString()); break;
    case cpBaudRate: Port->SetBaudRate(BaudRate); break;
    case cpDataBits: Port->SetDataBits(DataBits); break;
    case cpStopBits: Port->SetStopBits(StopBits); break;
    // Set tells the port only when the parity bits differ, while SetFlowControl tells it every
    // time.
    case cpParity: Port->Parity().Set(&TComParity::Bits, Parity); break;
    case cpFlowControl: Port->FlowControl().SetFlowControl(FlowControl); break;
    case cpNone: break;
  }
}

int TComSelect::ReadFromPort() {
  if (!Port) return -1;
  std::string text;
  switch (property_) {
    case cpPort: text = Port->Port(); break;
    case cpBaudRate: text = BaudRateText(Port->BaudRate()); break;
    case cpDataBits: text = DataBitsText(Port->DataBits()); break;
    case cpStopBits: text = StopBitsText(Port->StopBits()); break;
    case cpParity: text = ParityText(Port->Parity().Bits); break;
    case cpFlowControl: text = FlowControlText(Port->FlowControl().FlowControl()); break;
    case cpNone: return -1;
  }
  // findText matches the whole text with case, so a port name that is not one of the listed paths,
  // such as COM1, finds nothing.
  const int index = list_.findText(QString::fromStdString(text));
  if (index >= 0) Keep(list_.itemText(index));
  return index;
}

TComComboBox::TComComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // activated fires only for the user's picks, so the setCurrentIndex calls below never write back
  // to the port.
  connect(this, &QComboBox::activated, this, [this](int index) { select_.TakeText(itemText(index)); });
}

void TComComboBox::SetComProperty(TComProperty property) {
  select_.ChooseProperty(property);
  if (count() == 0) return;
  // With a port whose value is not listed, index -1 leaves nothing selected.
  setCurrentIndex(select_.Port ? select_.ReadFromPort() : 0);
}

TCustomComPort* TComComboBox::ComPort() const { return select_.Port; }

void TComComboBox::SetComPort(TCustomComPort* port) {
  if (port == select_.Port) return;
  // Drops the watch on the previous port, if any, before linking the new one.
  disconnect(portDestroyed_);
  select_.Port = port;
  if (!port) return;
  portDestroyed_ = connect(port, &QObject::destroyed, this, [this] {
    select_.Port = nullptr;
    // Once the linked port is gone the first item is shown again.
    if (count() > 0) setCurrentIndex(0);
  });
  ShowPortValue();
}

void TComComboBox::ShowPortValue() {
  const int index = select_.ReadFromPort();
  if (index >= 0) setCurrentIndex(index);
}

QString TComComboBox::Text() const { return currentIndex() < 0 ? QString() : currentText(); }

void TComComboBox::SetText(const QString& text) {
  const int index = findText(text);
  if (index >= 0) setCurrentIndex(index);
}
