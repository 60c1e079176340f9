#pragma once
// A TCP client link. Connection changes follow the socket's own signals, so the
// link is active only once the far end has accepted. Received bytes are handed
// on as they are read, also to a handler that waits in a nested event loop or a
// message box; connection changes are queued, and bytes read while one is still
// queued follow it, so that the events keep the order the socket saw them in.
#include <QTcpSocket>
#include <deque>
#include <functional>
#include <string>

#include "link/IOIface.h"
#include "link/readburst.h"

class TIOIfaceSocket final : public TIOIface {
 public:
  // Bytes the window can frame and hand on in well under 50 ms.
  static constexpr qint64 kReadBudget = 16 * 1024;

  TIOIfaceSocket();
  ~TIOIfaceSocket() override;

  bool GetActive() const override;
  void Open() override;
  void Close() override;
  void Send(const std::string& data) override;
  // "host:port", with the address when no host name was set.
  QString GetDescription() const override;

  void SetHost(const QString& name) { host_ = name; }
  void SetAddress(const QString& dotted) { address_ = dotted; }
  void SetPort(int port) { port_ = port; }

  // Socket failures of a connection that never came up; shown as an error box by
  // default, posted so that it never opens inside the socket's signal. A
  // connection that was up and went is told by the loss message instead.
  std::function<void(const QString& message)> OnError;

 private:
  void SocketRead();
  void DeliverRead();
  void Queue(std::function<void()> event);
  void SocketStateChanged(QAbstractSocket::SocketState state);
  void SocketConnect();
  void SocketDisconnect();
  void SocketError(QAbstractSocket::SocketError error);
  QString LossText() const;

  QTcpSocket socket_;
  QString host_;
  QString address_;
  int port_ = 0;
  bool connected_ = false;  // OnConnect fired and OnDisconnect not yet
  bool closing_ = false;    // Close asked for the end now coming
  int queued_ = 0;          // events posted and not yet handed on
  QAbstractSocket::SocketError error_ = QAbstractSocket::UnknownSocketError;  // of the connection up now
  QString errorText_;
  TReadBurst burst_;
  struct TRead {
    std::string data;
    Clock::time_point readAt;
  };
  std::deque<TRead> undelivered_;  // read, not yet handed on
};
