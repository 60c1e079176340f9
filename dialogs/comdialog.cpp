/*
 * Shows and checks a serial-or-TCP connection dialog. A radio group chooses serial or TCP, and
 * ShowConnectionGroups shows only that link's groups. The serial port list is refilled whenever a
 * watched device folder changes. The baud combo offers a custom rate through TFrmCustomBaud;
 * customBaud_ and baudIndex_ are shared by the baud setters, getters and label.
 * ConfigureIOInterface runs the call order this class needs: LoadFromSettings, an optional TCP
 * override, the modal run whose done() checks the chosen link's fields, then LinkSettings,
 * SaveToSettings and GetAddress before the interface is created.
 */
#include "dialogs/comdialog.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <stdexcept>

#include "dialogs/custombaud.h"
#include "link/IOIfaceSerial.h"
#include "platform/prompter.h"
#include "serial/ports/ComSet.h"
#include "ui_comdialog.h"

namespace {

// Used wherever a baud rate cannot be read or is not positive.
constexpr int kDefaultBaud = 9600;
// Item 0 of the address combo is "Any", so each later item's index equals its address, 1 to 31.
constexpr int kMaxAddress = 31;

// Each radio group's meaning rests on the order of its direct child buttons; nested buttons are
// not counted.
QList<QRadioButton*> Items(const QGroupBox* group) {
  return group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

// -1 when no button of the group is checked.
int CheckedIndex(const QGroupBox* group) {
  const auto items = Items(group);
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->isChecked()) return i;
  return -1;
}

void CheckIndex(QGroupBox* group, int index) {
  const auto items = Items(group);
  // An index outside the group leaves the current check unchanged.
  if (index >= 0 && index < items.size()) items[index]->setChecked(true);
}

// The checked item's number, or the fallback when the text does not hold one.
int CheckedNumber(const QGroupBox* group, int fallback) {
  const int index = CheckedIndex(group);
  if (index < 0) return fallback;
  bool ok = false;
  // An item whose text is no integer gives the fallback.
  const int value = Items(group)[index]->text().toInt(&ok);
  return ok ? value : fallback;
}

// Items are matched by text, so SetDataBits(9) checks the "8" item when no "9" exists; when
// neither is found, nothing changes.
void CheckNumber(QGroupBox* group, int value, int fallback) {
  const auto items = Items(group);
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->text() == QString::number(value)) return CheckIndex(group, i);
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->text() == QString::number(fallback)) return CheckIndex(group, i);
}

// "COM1" becomes "/dev/ttyS0", and "com3" becomes "/dev/ttyS2". "COM0" gives ttyS0, and any other
// name such as "COM1x" is returned unchanged.
QString DevicePath(const QString& name) {
  static const QRegularExpression comName(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
  const auto match = comName.match(name);
  if (!match.hasMatch()) return name;
  const int number = match.captured(1).toInt();
  return QStringLiteral("/dev/ttyS%1").arg(number > 0 ? number - 1 : 0);
}

}  // namespace

TFrmComDialog::TFrmComDialog(TViewerModel model, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFrmComDialog>()), model_(model) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The TCP group alone leaves the field only as wide as its caption allows: it
  // keeps room for any dotted address and a short host name beside it.
  QLineEdit& host = *ui_->EdtIndHostname;
  const int frame = host.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &host);
  // For example, an address 100 px wide with a 1 px frame gives 150 + 2 + 4 = 156 px.
  host.setMinimumWidth(host.fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) * 3 / 2 + 2 * frame + 4);
  ui_->CBBaud->SetComProperty(cpBaudRate);
  ui_->CBAddress->addItem(QStringLiteral("Any"));
  // The numbering follows from kMaxAddress, which keeps index and address equal.
  for (int address = 1; address <= kMaxAddress; ++address) ui_->CBAddress->addItem(QString::number(address));

  // A port name is taken as typed: completing "ttyUSB1" into a listed "ttyUSB10"
  // would connect to another device. The list still offers its entries.
  ui_->CBSerialPort->setCompleter(nullptr);
  // The list is filled before watching so the first directory change already has a list to
  // refresh.
  FillSerialPorts();
  WatchSerialPorts();
  connect(ui_->CBSerialPort, &QComboBox::editTextChanged, this, [this] { ShowPortPresence(); });
  // activated fires only on a user's choice, so SetBaudRate's setCurrentIndex never opens the
  // custom-rate dialog.
  connect(ui_->CBBaud, &QComboBox::activated, this, [this](int index) { CBBaudActivated(index); });

  // These defaults stand for anything that LoadFromSettings later leaves unset; "COM1" goes
  // through DevicePath as /dev/ttyS0.
  SetTcp(false);
  SetSerialPort(QStringLiteral("COM1"));
  SetBaudRate(kDefaultBaud);
  SetDataBits(8);
  SetStopBits(1);
  SetParity(0);
  SetAddress(kAnyAddress);
  SetHostName(QStringLiteral("192.168.1.100"));
  SetTcpPort(2222);

  for (auto* item : Items(ui_->RGConnection)) connect(item, &QRadioButton::clicked, this, [this] { RGConnectionClick(); });
  connect(ui_->BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  ui_->EdtTcpPort->installEventFilter(this);
  ShowConnectionGroups(IsTcp());
}

TFrmComDialog::~TFrmComDialog() = default;

// Index 0 is serial, and no check (-1) also counts as serial.
bool TFrmComDialog::IsTcp() const { return CheckedIndex(ui_->RGConnection) > 0; }

void TFrmComDialog::SetTcp(bool tcp) {
  CheckIndex(ui_->RGConnection, tcp ? 1 : 0);
  ShowConnectionGroups(tcp);
}

QString TFrmComDialog::GetSerialPort() const { return ui_->CBSerialPort->currentText().trimmed(); }

void TFrmComDialog::SetSerialPort(const QString& name) {
  const QString path = DevicePath(name.trimmed());
  // A blank name keeps the current port.
  if (path.isEmpty()) return;
  const int index = ui_->CBSerialPort->findText(path);
  // A listed port is selected; any other path is only typed into the edit text.
  if (index >= 0)
    ui_->CBSerialPort->setCurrentIndex(index);
  else
    ui_->CBSerialPort->setEditText(path);
  ShowPortPresence();
}

void TFrmComDialog::FillSerialPorts() {
  std::vector<std::string> ports;
  try {
    // When enumeration throws, the list is simply empty.
    EnumComPorts(ports);
  } catch (const EComPort&) {
    // Without a port list the user can still connect over TCP or to a typed port.
  }
  QComboBox& box = *ui_->CBSerialPort;
  // The typed text and cursor are kept across the refill, so a device arriving mid-typing does not
  // disturb the user.
  const QString shown = box.currentText();
  const int cursor = box.lineEdit()->cursorPosition();
  {
    // The blocker stops editTextChanged during clear and refill; the presence label is updated
    // once, at the end.
    const QSignalBlocker blocker(box);
    box.clear();
    for (const auto& port : ports) box.addItem(QString::fromLocal8Bit(port.c_str()));
    const int index = box.findText(shown);
    // A name not in the new list gives index -1, and setEditText restores the text.
    box.setCurrentIndex(index);
    box.setEditText(shown);
  }
  box.lineEdit()->setCursorPosition(cursor);
  ShowPortPresence();
}

// Adapters come and go with their device nodes (the by-id names with them), so
// the list follows the device folders.
void TFrmComDialog::WatchSerialPorts() {
  const TSerialPortPlaces& places = SerialPortPlaces();
  portWatcher_ = new QFileSystemWatcher(this);
  const QString byId = QString::fromLocal8Bit(places.byId.c_str());
  // by-id's parent is watched so that the creation of by-id itself is seen.
  QStringList folders{QString::fromLocal8Bit(places.dev.c_str()), byId, QFileInfo(byId).path()};
  // Only existing folders are added, and a path listed twice is added once.
  folders.removeIf([](const QString& folder) { return !QFileInfo(folder).isDir(); });
  folders.removeDuplicates();
  if (!folders.isEmpty()) portWatcher_->addPaths(folders);
  connect(portWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    // by-id appears with the first adapter plugged in.
    const QString byIdNow = QString::fromLocal8Bit(SerialPortPlaces().byId.c_str());
    // by-id is added at most once, as soon as it exists.
    if (QFileInfo(byIdNow).isDir() && !portWatcher_->directories().contains(byIdNow)) portWatcher_->addPath(byIdNow);
    FillSerialPorts();
  });
}

void TFrmComDialog::ShowPortPresence() {
  const QString port = GetSerialPort();
  // The label stays hidden for an empty name.
  ui_->lblPortMissing->setVisible(!port.isEmpty() && !IsPortPresent(SerialDeviceOf(port)));
}

int TFrmComDialog::GetBaudRate() const {
  // The custom entry counts only once a positive rate has been set.
  if (ui_->CBBaud->currentIndex() == brCustom && customBaud_ > 0) return customBaud_;
  bool ok = false;
  const int baud = ui_->CBBaud->Text().toInt(&ok);
  return ok ? baud : kDefaultBaud;
}

// A listed rate is selected, and an unlisted positive one such as 250000 becomes the custom rate.
// Zero or less falls back to the 9600 item. baudIndex_ records the result for CBBaudActivated to
// return to.
void TFrmComDialog::SetBaudRate(int baud) {
  const int index = ui_->CBBaud->findText(QString::number(baud));
  if (index >= 0) {
    ui_->CBBaud->setCurrentIndex(index);
  } else if (baud > 0) {
    customBaud_ = baud;
    ui_->CBBaud->setCurrentIndex(brCustom);
  } else {
    ui_->CBBaud->setCurrentIndex(ui_->CBBaud->findText(QString::number(kDefaultBaud)));
  }
  baudIndex_ = ui_->CBBaud->currentIndex();
  ShowCustomBaud();
}

void TFrmComDialog::CBBaudActivated(int index) {
  if (index == brCustom) {
    // The dialog is seeded with the current custom rate or else the previously selected rate;
    // choosing Custom again reopens it.
    TFrmCustomBaud ask(customBaud_ > 0 ? customBaud_ : ui_->CBBaud->itemText(baudIndex_).toInt(), this);
    if (Prompter().ExecDialog(ask) == mrOk) {
      customBaud_ = ask.Rate();
    } else {
      // On Cancel the previous choice is restored, so the combo never shows Custom without a rate.
      ui_->CBBaud->setCurrentIndex(baudIndex_);
    }
  }
  baudIndex_ = ui_->CBBaud->currentIndex();
  ShowCustomBaud();
}

void TFrmComDialog::ShowCustomBaud() {
  const bool custom = ui_->CBBaud->currentIndex() == brCustom && customBaud_ > 0;
  ui_->lblCustomBaudRate->setText(custom ? QStringLiteral("%1 baud").arg(customBaud_) : QString());
  ui_->lblCustomBaudRate->setVisible(custom);
}

int TFrmComDialog::GetDataBits() const { return CheckedNumber(ui_->RGData, 8); }
void TFrmComDialog::SetDataBits(int bits) { CheckNumber(ui_->RGData, bits, 8); }
int TFrmComDialog::GetStopBits() const { return CheckedNumber(ui_->RGStop, 1); }
void TFrmComDialog::SetStopBits(int bits) { CheckNumber(ui_->RGStop, bits, 1); }

// Parity is the checked index, 1 or 2, and anything else becomes 0, as in SetParity.
int TFrmComDialog::GetParity() const {
  const int index = CheckedIndex(ui_->RGParity);
  return index == 1 || index == 2 ? index : 0;
}

void TFrmComDialog::SetParity(int parity) { CheckIndex(ui_->RGParity, parity == 1 || parity == 2 ? parity : 0); }

int TFrmComDialog::GetAddress() const {
  // A W830 over TCP always uses any address, matching the hidden address group.
  if (model_ == TViewerModel::W830 && IsTcp()) return kAnyAddress;
  const int index = ui_->CBAddress->currentIndex();
  // Item 0 ("Any") or no selection gives kAnyAddress.
  return index >= 1 && index <= kMaxAddress ? index : kAnyAddress;
}

void TFrmComDialog::SetAddress(int address) {
  ui_->CBAddress->setCurrentIndex(address >= 1 && address <= kMaxAddress ? address : 0);
}

QString TFrmComDialog::GetHostName() const { return ui_->EdtIndHostname->text(); }
void TFrmComDialog::SetHostName(const QString& host) { ui_->EdtIndHostname->setText(host); }

int TFrmComDialog::GetTcpPort() const {
  const QString text = ui_->EdtTcpPort->text().trimmed();
  bool ok = false;
  const int port = text.toInt(&ok);
  // For example, "80a" throws the integer message and "70000" the range message; CheckTcpPort
  // shows this text as it stands.
  if (!ok) throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
  if (port < 1 || port > 65535)
    throw std::runtime_error(QStringLiteral("TCP port %1 is out of range (1 to 65535)").arg(port).toStdString());
  return port;
}

// Lets callers skip the port when it is not needed, without a message.
std::optional<int> TFrmComDialog::TcpPortIfValid() const {
  try {
    return GetTcpPort();
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

void TFrmComDialog::SetTcpPort(int port) { ui_->EdtTcpPort->setText(QString::number(port)); }

void TFrmComDialog::LoadFromSettings(const TdatViewer& settings) {
  SetTcp(settings.GetConnectionType() != 0);
  SetSerialPort(settings.GetSerialPort());
  SetBaudRate(settings.GetBaudRate());
  SetDataBits(settings.GetDataBits());
  SetStopBits(settings.GetStopBits());
  SetParity(settings.GetParityBits());
  SetAddress(settings.GetSerialAddress());
  SetHostName(settings.GetTcpHostname());
  SetTcpPort(settings.GetTcpPort());
}

void TFrmComDialog::SaveToSettings(TdatViewer& settings) const {
  // The TCP port counts only when TCP is chosen; for a serial link a bad port
  // text, in a field the user cannot see, stays in the store as it was.
  const std::optional<int> tcpPort = IsTcp() ? GetTcpPort() : TcpPortIfValid();
  settings.SetConnectionType(IsTcp() ? 1 : 0);
  settings.SetSerialPort(GetSerialPort());
  settings.SetBaudRate(GetBaudRate());
  settings.SetDataBits(GetDataBits());
  settings.SetStopBits(GetStopBits());
  settings.SetParityBits(GetParity());
  settings.SetSerialAddress(GetAddress());
  settings.SetTcpHostname(GetHostName());
  if (tcpPort) settings.SetTcpPort(*tcpPort);
}

TLinkSettings TFrmComDialog::LinkSettings() const {
  TLinkSettings link;
  link.tcp = IsTcp();
  link.host = GetHostName();
  // A serial link with bad port text carries port 0.
  link.tcpPort = IsTcp() ? GetTcpPort() : TcpPortIfValid().value_or(0);
  link.serialPort = GetSerialPort();
  link.baudRate = GetBaudRate();
  link.dataBits = GetDataBits();
  link.stopBits = GetStopBits();
  link.parity = GetParity();
  return link;
}

void TFrmComDialog::done(int result) {
  // Only acceptance is checked: the host first and then the port for TCP, or the port name for
  // serial. A refused host skips the port check, so one message appears and the dialog stays open.
  if (result == QDialog::Accepted && (IsTcp() ? !CheckHostName() || !CheckTcpPort() : !CheckSerialPort())) return;
  QDialog::done(result);
}

bool TFrmComDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->EdtTcpPort && event->type() == QEvent::FocusOut) {
    // Only a move within this dialog counts: the error box taking focus, or a
    // click on Cancel, must not raise the check again.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    const bool inDialog = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    // After the message the focus goes back to the port field.
    if (inDialog && focusWidget() != ui_->BtnCancel && !CheckTcpPort()) ui_->EdtTcpPort->setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

bool TFrmComDialog::CheckTcpPort() {
  try {
    // Any failure is shown as the error's own message, and the focus is left to the caller.
    GetTcpPort();
    return true;
  } catch (const std::runtime_error& error) {
    Prompter().MessageDlg(QString::fromStdString(error.what()), TMsgDlgType::mtError, mbOK);
    return false;
  }
}

bool TFrmComDialog::CheckHostName() {
  // An empty result means the address is accepted.
  const std::optional<QString> refused = InvalidAddressMessage(GetHostName().trimmed());
  if (!refused) return true;
  Prompter().MessageDlg(*refused, TMsgDlgType::mtError, mbOK);
  ui_->EdtIndHostname->setFocus();
  // Everything is selected so that retyping replaces the refused text.
  ui_->EdtIndHostname->selectAll();
  return false;
}

bool TFrmComDialog::CheckSerialPort() {
  // Only emptiness is refused; a port that is not present is still accepted, and the label warns
  // of it.
  if (!GetSerialPort().isEmpty()) return true;
  Prompter().MessageDlg(QStringLiteral("Enter the serial port: choose one from the list or type its device path."),
                        TMsgDlgType::mtError, mbOK);
  ui_->CBSerialPort->setFocus();
  return false;
}

void TFrmComDialog::RGConnectionClick() { ShowConnectionGroups(IsTcp()); }

void TFrmComDialog::ShowConnectionGroups(bool tcp) {
  ui_->GBSerial->setVisible(!tcp);
  ui_->GBTcp->setVisible(tcp);
  // The unit address group is shown for serial, and for TCP only on a W840, matching GetAddress.
  ui_->GBUnitAddress->setVisible(model_ == TViewerModel::W840 || !tcp);
  // The dialog fits what it shows now, smaller again too.
  layout()->activate();
  // adjustSize after activating the layout lets the dialog shrink when a group is hidden.
  adjustSize();
}

void TFrmComDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // On the connection type chosen: Space there must not switch to the other.
  Items(ui_->RGConnection)[IsTcp() ? 1 : 0]->setFocus(Qt::OtherFocusReason);
}

std::unique_ptr<TIOIface> ConfigureIOInterface(TdatViewer& store, int& address, TViewerModel model,
                                               const TTcpChoice* choice) {
  // On Cancel, nullptr is returned with the store and address untouched. A given choice overrides
  // the stored host, and its port only when positive. Settings are saved before the interface is
  // created.
  TFrmComDialog dialog(model);
  dialog.LoadFromSettings(store);
  if (choice) {
    dialog.SetTcp(true);
    dialog.SetHostName(choice->host);
    if (choice->port > 0) dialog.SetTcpPort(choice->port);
  }
  if (Prompter().ExecDialog(dialog) != mrOk) return nullptr;
  TLinkSettings settings = dialog.LinkSettings();
  settings.model = model;
  dialog.SaveToSettings(store);
  address = dialog.GetAddress();
  return CreateIOInterface(settings);
}
