#include "discovery/NetDevices.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <array>
#include <vector>

#include "discovery/DeviceColumns.h"
#include "discovery/NetAddress.h"
#include "discovery/VelUDP.h"
#include "discovery/VelmacorDevice.h"
#include "link/IOIfaceConfigure.h"
#include "platform/guard.h"
#include "platform/netinterfaces.h"
#include "platform/prompter.h"
#include "platform/shellopen.h"
#include "ui_NetDevices.h"

namespace {

constexpr char kProbe[] = "BlahBlah";
constexpr char kDefaultAddress[] = "192.168.1.255";
constexpr char kSeparator[] = " / ";
constexpr int kIPColumn = 0;
constexpr int kTCPPortColumn = 7;
constexpr int kFirstLocalPort = 1024;
constexpr int kLocalPorts = 64511;  // 1024..65534

// The interface list; false, after the error box, when it cannot be had.
bool QueryInterfaces(std::vector<TNetInterface>& interfaces) {
  const int error = NetInterfaces().Query(interfaces);
  if (error == 0) return true;
  interfaces.clear();
  Prompter().MessageDlg(QStringLiteral("Failed calling getifaddrs: Error %1.").arg(error), TMsgDlgType::mtError, mbOK);
  return false;
}

// The advice is written out as a technician types it, and must name the room the socket asks for.
static_assert(TVelUDP::kReceiveRoom == 2048000, "the lost-replies advice names another room");
QString LostRepliesMessage(bool hadReceiveRoom) {
  if (hadReceiveRoom)
    return QStringLiteral(
        "Replies were lost: more devices answered at once than the finder can hold, so some that answered "
        "are not listed. Search one subnet or address at a time.");
  return QStringLiteral(
      "Replies were lost: more devices answered at once than this computer lets the finder hold, so some "
      "that answered are not listed. As root, raise the limit with \"sysctl -w net.core.rmem_max=2048000\" "
      "(a file in /etc/sysctl.d/ keeps it) and search again.");
}

}  // namespace

TfrmNetworkDevices::TfrmNetworkDevices(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmNetworkDevices>()) {
  ui_->setupUi(this);
  FormCreate();
}

TfrmNetworkDevices::~TfrmNetworkDevices() = default;

void TfrmNetworkDevices::FormCreate() {
  UDP = std::make_unique<TVelUDP>();
  UDP->OnInvalidHost = [this](bool& handled) {
    UDPSockInvalidHost();
    handled = true;
  };
  UDP->OnDataReceived = [this](TVelUDP*, int numberBytes, const QString& fromIP, int) {
    UDPSockDataReceived(numberBytes, fromIP);
  };
  UDP->OnDataLost = [this](TVelUDP*, int) { UDPSockDataLost(); };
  UDP->SetLocalHost(QStringLiteral("0.0.0.0"));
  UDP->SetLocalPort(kFirstLocalPort + static_cast<int>(QRandomGenerator::global()->bounded(kLocalPorts)));

  // An address is taken as typed: completed into a listed item, it would send the
  // probe to that item's whole subnet.
  ui_->CBInterfaces->setCompleter(nullptr);
  ui_->CBInterfaces->setEditText(QString::fromLatin1(kDefaultAddress));
  AllowConnect = true;
  EnableDeviceButtons(false);
  columns_ = new TDeviceColumns(*ui_->StringGridNetDevices);
  FillInterfaceList();

  auto guarded = [this](void (TfrmNetworkDevices::*handler)()) {
    return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
  };
  connect(ui_->BtnFind, &QPushButton::clicked, this, guarded(&TfrmNetworkDevices::BtnFindClick));
  connect(ui_->BtnWeb, &QPushButton::clicked, this, guarded(&TfrmNetworkDevices::BtnWebClick));
  connect(ui_->BtnClose, &QPushButton::clicked, this, guarded(&TfrmNetworkDevices::BtnCloseClick));
  connect(ui_->BtnConnect, &QPushButton::clicked, this, [this] { done(mrOk); });
  // By keyboard: Enter in the address box finds, Enter on a row connects (no
  // button is the dialog's default, so Enter means what the focus is on).
  connect(ui_->CBInterfaces->lineEdit(), &QLineEdit::returnPressed, this, guarded(&TfrmNetworkDevices::BtnFindClick));
  ui_->StringGridNetDevices->installEventFilter(this);
  connect(ui_->StringGridNetDevices, &QTableWidget::currentCellChanged, this,
          [this](int row) { StringGridNetDevicesSelectCell(row); });
}

void TfrmNetworkDevices::FillInterfaceList() {
  std::vector<TNetInterface> interfaces;
  if (!QueryInterfaces(interfaces)) return;  // the list stays as it was
  const QString text = ui_->CBInterfaces->currentText();
  ui_->CBInterfaces->clear();
  ui_->CBInterfaces->addItems(InterfaceItems(interfaces));
  ui_->CBInterfaces->setEditText(text);
}

QString TfrmNetworkDevices::InterfaceAddressFor(const QString& typed) {
  // Without the list the probe goes out from any address, so finding by a typed address still works.
  std::vector<TNetInterface> interfaces;
  QueryInterfaces(interfaces);
  return ::InterfaceAddressFor(interfaces, typed);
}

// A saved item may name an interface address the computer no longer has (the
// office network changed): the probe then goes out from the interface now on the
// target's subnet, or from every interface, and the technician is told.
QString TfrmNetworkDevices::InterfaceStillHere(const QString& local, const QString& target) {
  if (local == QLatin1String("0.0.0.0")) return local;
  std::vector<TNetInterface> interfaces;
  if (NetInterfaces().Query(interfaces) != 0 || HasInterfaceAddress(interfaces, local)) return local;
  const QString now = ::InterfaceAddressFor(interfaces, target);
  const QString from = now == QLatin1String("0.0.0.0") ? QStringLiteral("every interface") : now;
  Prompter().MessageDlg(
      QStringLiteral("The interface %1 is not on this computer any more: searching from %2 instead.").arg(local, from),
      TMsgDlgType::mtWarning, mbOK);
  ui_->CBInterfaces->setEditText(now + QLatin1String(kSeparator) + target);
  return now;
}

void TfrmNetworkDevices::SetAllowConnect(bool allow) {
  AllowConnect = allow;
  if (!allow) EnableDeviceButtons(false);
}

void TfrmNetworkDevices::SetFinderAddress(const QString& address) { ui_->CBInterfaces->setEditText(address); }

QString TfrmNetworkDevices::GetFinderAddress() const { return ui_->CBInterfaces->currentText(); }

QString TfrmNetworkDevices::GetSelectedIPAddress() const { return SelectedColumn(kIPColumn); }

QString TfrmNetworkDevices::GetSelectedTCPPort() const { return SelectedColumn(kTCPPortColumn); }

QString TfrmNetworkDevices::SelectedColumn(int column) const {
  if (!ui_->BtnConnect->isEnabled()) return {};
  const QTableWidgetItem* item = ui_->StringGridNetDevices->item(ui_->StringGridNetDevices->currentRow(), column);
  return item ? item->text() : QString();
}

void TfrmNetworkDevices::done(int result) {
  // A lookup still under way belongs to this finder: its answer and boxes go with it.
  UDP->EndLookup();
  QDialog::done(result);
}

bool TfrmNetworkDevices::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->StringGridNetDevices && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (ui_->BtnConnect->isEnabled()) ui_->BtnConnect->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmNetworkDevices::BtnFindClick() {
  // Find again: the lookup of the search before ends, and nothing of it is sent.
  UDP->EndLookup();
  const QString text = ui_->CBInterfaces->currentText();
  const qsizetype separator = text.indexOf(QLatin1String(kSeparator));
  const QString target = (separator >= 0 ? text.mid(separator + qsizetype(sizeof kSeparator) - 1) : text).trimmed();
  // Written as an address, the text names one or none: it is never looked up.
  if (InvalidAddressMessage(target)) {
    UDPSockInvalidHost();
    return;
  }
  const QString local =
      InterfaceStillHere(separator >= 0 ? text.left(separator).trimmed() : InterfaceAddressFor(target), target);
  // The rows go, and with them the choice: Connect waits for a row to be picked
  // again. The columns a long text widened narrow again.
  ui_->StringGridNetDevices->setRowCount(0);
  columns_->Restart();
  EnableDeviceButtons(false);
  lossReported_ = false;
  UDP->SetLocalHost(local);
  UDP->SetRemoteHost(target);
  UDP->SetRemotePort(kDiscoveryPort);
  UDP->SendBuffer(QByteArray(kProbe));
}

void TfrmNetworkDevices::BtnWebClick() {
  const QString address = GetSelectedIPAddress();
  if (!address.isEmpty()) ShellOpen(QUrl(QStringLiteral("http://") + address + QLatin1Char('/')));
}

void TfrmNetworkDevices::BtnCloseClick() { done(mrCancel); }

void TfrmNetworkDevices::StringGridNetDevicesSelectCell(int row) { EnableDeviceButtons(AllowConnect && row >= 0); }

void TfrmNetworkDevices::EnableDeviceButtons(bool on) {
  ui_->BtnConnect->setEnabled(on);
  ui_->BtnWeb->setEnabled(on);
}

void TfrmNetworkDevices::UDPSockInvalidHost() {
  Prompter().MessageDlg(QStringLiteral("Invalid Hostname/IP Address: ") + ui_->CBInterfaces->currentText(),
                        TMsgDlgType::mtError, mbOK);
}

void TfrmNetworkDevices::UDPSockDataReceived(int numberBytes, const QString& fromIP) {
  if (numberBytes < 0) return;  // a failed receive names no device
  std::array<char, kReplyBufferSize> buffer{};
  int length = kReplyBufferSize;
  UDP->ReadBuffer(buffer.data(), length);
  TVelmacorDevice device;
  device.Parse(QByteArray(buffer.data(), length), fromIP);
  AppendDevice(device);
}

void TfrmNetworkDevices::UDPSockDataLost() {
  if (lossReported_) return;
  lossReported_ = true;
  // Posted: the box opens once this batch of replies is read, and those still
  // waiting are read while it is open.
  QTimer::singleShot(0, this, [message = LostRepliesMessage(UDP->HasReceiveRoom())] {
    Guarded([&] { Prompter().MessageDlg(message, TMsgDlgType::mtWarning, mbOK); });
  });
}

void TfrmNetworkDevices::AppendDevice(const TVelmacorDevice& device) {
  QTableWidget& grid = *ui_->StringGridNetDevices;
  const int row = grid.rowCount();
  grid.insertRow(row);
  const QStringList columns = device.Columns();
  for (int c = 0; c < columns.size(); ++c) grid.setItem(row, c, new QTableWidgetItem(columns[c]));
  columns_->FitToRow(row);
}
