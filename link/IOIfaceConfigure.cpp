/*
 * Checks how a host text is written and builds an unopened serial or socket link from the dialog's
 * settings. A host written as an address is either rewritten in plain decimal and passed as an
 * address, or refused with a message. Any other host goes to the socket as a name to look up.
 */
#include "link/IOIfaceConfigure.h"

#include <QRegularExpression>
#include <stdexcept>

#include "link/IOIfaceSerial.h"
#include "link/IOIfaceSocket.h"

bool IsDottedForm(const QString& text) {
  // Decimal, octal or hexadecimal numbers, as a name lookup reads them.
  static const QRegularExpression numbers(
      QStringLiteral("^([0-9]+|0[xX][0-9a-fA-F]*)(\\.([0-9]+|0[xX][0-9a-fA-F]*))*\\.?$"));
  return numbers.match(text).hasMatch();
}

std::optional<QString> DecimalIPv4(const QString& text) {
  static const QRegularExpression dotted(QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$"));
  const QRegularExpressionMatch match = dotted.match(text);
  if (!match.hasMatch()) return std::nullopt;
  QStringList parts;
  for (int i = 1; i <= 4; ++i) {
    // Base 10 whatever the length: a leading zero is no octal. Past three digits
    // after the zeros a part is too large, and never overflows.
    const QString digits = match.captured(i);
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == QLatin1Char('0')) ++first;
    // Leading zeros strip down to one digit, so 0256 keeps 256, passes this length check and is
    // refused by the range check below.
    if (digits.size() - first > 3) return std::nullopt;
    const int part = digits.mid(first).toInt();
    if (part > 255) return std::nullopt;
    parts << QString::number(part);
  }
  return parts.join(QLatin1Char('.'));
}

std::optional<QString> InvalidAddressMessage(const QString& text) {
  if (!IsDottedForm(text) || DecimalIPv4(text)) return std::nullopt;
  return QStringLiteral("Invalid IP address: %1. An IP address is four numbers from 0 to 255 with a dot between each.")
      .arg(text);
}

bool IsNumericIPv4(const QString& text) { return DecimalIPv4(text).has_value(); }

std::unique_ptr<TIOIface> CreateIOInterface(const TLinkSettings& settings) {
  if (!settings.tcp) {
    auto link = std::make_unique<TIOIfaceSerial>(settings.model);
    link->SetComPort(settings.serialPort);
    link->SetBaud(settings.baudRate);
    link->SetDataBits(settings.dataBits);
    link->SetStopBits(settings.stopBits);
    link->SetParity(settings.parity);
    return link;
  }
  auto link = std::make_unique<TIOIfaceSocket>();
  const QString host = settings.host.trimmed();
  if (const auto refused = InvalidAddressMessage(host)) throw std::runtime_error(refused->toStdString());
  // The socket gets the canonical decimal form as its address, so a part written 010 stays ten.
  if (const auto address = DecimalIPv4(host))
    link->SetAddress(*address);
  else
    link->SetHost(host);
  link->SetPort(settings.tcpPort);
  return link;
}
