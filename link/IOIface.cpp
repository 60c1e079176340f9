#include "link/IOIface.h"

void TIOIface::Unbind() {
  OnRxData = nullptr;
  OnConnect = nullptr;
  OnDisconnect = nullptr;
}

// Each event runs on a copy of its handler: the handler may unbind or replace
// the link's handlers while it runs.
void TIOIface::FireRxData(const std::string& data, Clock::time_point readAt) {
  // A handler that waits in a nested event loop may see later bytes handed on
  // meanwhile; its own bytes keep their time once it goes on.
  const Clock::time_point outer = rxTime_;
  rxTime_ = readAt;
  if (auto handler = OnRxData) handler(data);
  rxTime_ = outer;
}

void TIOIface::FireConnect() {
  if (auto handler = OnConnect) handler(this);
}

void TIOIface::FireDisconnect(const QString& lossMessage) {
  lossMessage_ = lossMessage;
  if (auto handler = OnDisconnect) handler(this);
}
