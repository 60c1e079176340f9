/*
 * Converts between dotted text and host-order 32-bit addresses, and checks them against the
 * interface list, where only interfaces marked up count.
 */
#include "discovery/NetAddress.h"

#include <arpa/inet.h>

#include "link/IOIfaceConfigure.h"

QString DottedAddress(uint32_t address) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(address >> 24)
      .arg((address >> 16) & 0xFF)
      .arg((address >> 8) & 0xFF)
      .arg(address & 0xFF);
}

std::optional<uint32_t> AddressOfDotted(const QString& text) {
  const std::optional<QString> decimal = DecimalIPv4(text);
  if (!decimal) return std::nullopt;
  // Written out again without leading zeros, the text reads the same in any base.
  return ntohl(inet_addr(decimal->toLatin1().constData()));
}

uint32_t BroadcastAddress(uint32_t address, uint32_t mask) { return (address & mask) | ~mask; }

QStringList InterfaceItems(const std::vector<TNetInterface>& interfaces) {
  QStringList items;
  for (const TNetInterface& i : interfaces)
    if (i.up && !i.loopback)
      items << DottedAddress(i.address) + QStringLiteral(" / ") + DottedAddress(BroadcastAddress(i.address, i.mask));
  return items;
}

QString InterfaceAddressFor(const std::vector<TNetInterface>& interfaces, const QString& typed) {
  const std::optional<uint32_t> address = AddressOfDotted(typed);
  if (!address) return QStringLiteral("0.0.0.0");
  for (const TNetInterface& i : interfaces)
    if (i.up && (i.address & i.mask) == (*address & i.mask)) return DottedAddress(i.address);
  return QStringLiteral("0.0.0.0");
}

bool HasInterfaceAddress(const std::vector<TNetInterface>& interfaces, const QString& dotted) {
  const std::optional<uint32_t> address = AddressOfDotted(dotted);
  if (!address) return false;
  for (const TNetInterface& i : interfaces)
    if (i.up && i.address == *address) return true;
  return false;
}
