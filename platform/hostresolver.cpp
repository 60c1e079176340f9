/*
 * Supplies the system resolver, which wraps QHostInfo, and the TSeam slot through which tests
 * replace it.
 */
#include "platform/hostresolver.h"

#include <QHostInfo>

#include "platform/seam.h"

namespace {

class TSystemResolver final : public THostResolver {
 public:
  int LookupHost(const QString& name, QObject* context, TDone done) override {
    return QHostInfo::lookupHost(name, context, [done = std::move(done)](const QHostInfo& info) {
      // Only IPv4 counts: a name with IPv6 addresses alone reports not found; toIPv4Address gives
      // host byte order.
      for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
          done(true, address.toIPv4Address());
          return;
        }
      }
      done(false, 0);
    });
  }
  void AbortLookup(int id) override { QHostInfo::abortHostLookup(id); }
};

using TInstalled = TSeam<THostResolver, TSystemResolver>;

}  // namespace

THostResolver& HostResolver() { return TInstalled::Get(); }

void SetHostResolver(THostResolver* resolver) { TInstalled::Install(resolver); }
