// How the port's messages reach the program: the events that the dispatcher's
// threads post, their delivery on the GUI thread to DoTrigger and the Trigger
// operation of each kind, the trigger events, and the triggers themselves.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "platform/guard.h"
#include "serial/component/SerComPortDelivery.h"
#include "serial/core/SerErrorCodes.h"
#include "serial/core/SerExceptions.h"

namespace {

// Each type is registered once at startup, so port events cannot collide with other custom event
// types.
const QEvent::Type kDeliverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kFailureEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// One event per delivery; the generation tells events of an earlier opening apart.
class TPortEvent final : public QEvent {
 public:
  TPortEvent(QEvent::Type type, unsigned generation, int code)
      : QEvent(type), Generation(generation), Code(code) {}
  unsigned Generation;
  int Code;
};

}  // namespace

TSerComPortDelivery::TSerComPortDelivery(QObject* owner) : QObject(owner) {}

TSerDispatcherCallbacks TSerComPortDelivery::DeliveryCallbacks(unsigned generation) {
  // FaultError resets at each opening.
  faultError_ = 0;
  TSerDispatcherCallbacks callbacks;
  // The callbacks run on the dispatcher's threads and only post an event; the generation they
  // capture marks which opening the event belongs to.
  callbacks.DeliveryReady = [this, generation] { PostEvent(kDeliverEvent, generation); };
  callbacks.Failed = [this, generation](int code) { PostEvent(kFailureEvent, generation, code); };
  return callbacks;
}

void TSerComPortDelivery::PostEvent(int type, unsigned generation, int code) {
  // Qt takes ownership of the posted event and delivers it on this object's thread.
  auto* event = new TPortEvent(static_cast<QEvent::Type>(type), generation, code);
  // This release pairs with the acquire in customEvent.
  eventsPosted_.fetch_add(1, std::memory_order_release);
  QCoreApplication::postEvent(this, event);
}

void TSerComPortDelivery::AssignTriggerEvents(const TSerComPortDelivery& source) {
  // The line-error, modem-status and output events are not copied.
  SetOnTrigger(source.onTrigger_);
  SetOnTriggerAvail(source.onTriggerAvail_);
  SetOnTriggerData(source.onTriggerData_);
  SetOnTriggerStatus(source.onTriggerStatus_);
  SetOnTriggerTimer(source.onTriggerTimer_);
}

void TSerComPortDelivery::SetOnTrigger(TTriggerEvent handler) { SetEvent(onTrigger_, std::move(handler)); }
void TSerComPortDelivery::SetOnTriggerAvail(TTriggerAvailEvent handler) {
  SetEvent(onTriggerAvail_, std::move(handler));
}
void TSerComPortDelivery::SetOnTriggerData(TTriggerHandleEvent handler) {
  SetEvent(onTriggerData_, std::move(handler));
}
void TSerComPortDelivery::SetOnTriggerStatus(TTriggerHandleEvent handler) {
  SetEvent(onTriggerStatus_, std::move(handler));
}
void TSerComPortDelivery::SetOnTriggerTimer(TTriggerHandleEvent handler) {
  SetEvent(onTriggerTimer_, std::move(handler));
}
void TSerComPortDelivery::SetOnTriggerLineError(TTriggerLineErrorEvent handler) {
  SetEvent(onTriggerLineError_, std::move(handler));
}
void TSerComPortDelivery::SetOnTriggerModemStatus(TNotifyEvent handler) {
  SetEvent(onTriggerModemStatus_, std::move(handler));
}
void TSerComPortDelivery::SetOnTriggerOutbuffFree(TNotifyEvent handler) {
  SetEvent(onTriggerOutbuffFree_, std::move(handler));
}
void TSerComPortDelivery::SetOnTriggerOutbuffUsed(TNotifyEvent handler) {
  SetEvent(onTriggerOutbuffUsed_, std::move(handler));
}
void TSerComPortDelivery::SetOnTriggerOutSent(TNotifyEvent handler) { SetEvent(onTriggerOutSent_, std::move(handler)); }

// Without any trigger event no message reaches the port.
void TSerComPortDelivery::UpdateHandlerState() {
  // On a closed port nothing is sent; InitPort calls this again after opening.
  auto d = Dispatcher();
  if (!d) return;
  d->SetPortHandlerInstalled(onTrigger_ || onTriggerAvail_ || onTriggerData_ || onTriggerStatus_ || onTriggerTimer_ ||
                             onTriggerLineError_ || onTriggerModemStatus_ || onTriggerOutbuffFree_ ||
                             onTriggerOutbuffUsed_ || onTriggerOutSent_);
}

int TSerComPortDelivery::AddDataTrigger(const std::string& pattern, bool ignoreCase) {
  auto d = RequireDispatcher();
  // While loading there is no dispatcher and the call returns CommNotOpen.
  return d ? Check(d->AddDataTrigger(pattern, ignoreCase)) : SerErr::CommNotOpen;
}

int TSerComPortDelivery::AddTimerTrigger() {
  auto d = RequireDispatcher();
  return d ? Check(d->AddTimerTrigger()) : SerErr::CommNotOpen;
}

void TSerComPortDelivery::SetTimerTrigger(int handle, int ticks, bool activate) {
  if (auto d = RequireDispatcher()) Check(d->SetTimerTrigger(handle, ticks, activate));
}

int TSerComPortDelivery::AddStatusTrigger(int kind) {
  auto d = RequireDispatcher();
  return d ? Check(d->AddStatusTrigger(kind)) : SerErr::CommNotOpen;
}

void TSerComPortDelivery::SetStatusTrigger(int handle, int value, bool activate) {
  if (auto d = RequireDispatcher()) Check(d->SetStatusTrigger(handle, value, activate));
}

void TSerComPortDelivery::RemoveTrigger(int handle) {
  if (auto d = RequireDispatcher()) Check(d->RemoveTrigger(handle));
}

void TSerComPortDelivery::customEvent(QEvent* event) {
  // This acquire pairs with the release in PostEvent.
  eventsPosted_.load(std::memory_order_acquire);
  const auto* e = dynamic_cast<const TPortEvent*>(event);
  if (!e) return;
  try {
    if (e->type() == kDeliverEvent)
      HandleDeliver(e->Generation);
    else if (e->type() == kFailureEvent)
      HandleFailure(e->Generation, e->Code);
  } catch (const std::exception& ex) {
    // Exceptions from delivery are shown here instead of escaping into Qt's event loop.
    ShowException(ex);
  }
}

void TSerComPortDelivery::HandleDeliver(unsigned generation) {
  auto d = Dispatcher();
  // An event from an earlier opening, or one that arrives after the dispatcher is gone, is
  // dropped.
  if (!d || generation != generation_) return;
  // A handler may destroy the port; self turns null in that case, and no member is touched
  // afterwards.
  QPointer<TSerComPortDelivery> self(this);
  d->Deliver([this, &self](const TTriggerMessage& m) {
    // A handler's failure is shown here; the delivery still ends normally.
    try {
      HandleMessage(m);
    } catch (const std::exception& ex) {
      if (self) ShowException(ex);
    }
  });
  if (self) FinishCloseAfterDelivery();
}

// Each message goes to DoTrigger first, then to the Trigger operation of its kind.
// Each of those copies its handler before calling it: a handler may replace itself.
void TSerComPortDelivery::HandleMessage(const TTriggerMessage& m) {
  // For Avail the data is the byte count carried in WParam; every other kind passes Value.
  DoTrigger(m.Msg, m.WParam, m.Msg == SerMsg::Avail ? m.WParam : m.Value);
  switch (m.Msg) {
    case SerMsg::Avail: return TriggerAvail(m.WParam);
    case SerMsg::Data: return TriggerData(m.WParam);
    case SerMsg::Timer: return TriggerTimer(m.WParam);
    default: break;
  }
  TriggerStatus(m.WParam);
  // Any message that is not Avail, Data or Timer is a status message, and the kind bits choose its
  // specific event.
  switch (m.WParam & SerStatus::KindMask) {
    case SerStatus::ModemStatus: return TriggerModemStatus();
    case SerStatus::LineError: {
      // LineError is queried before LineBreak, and each query clears its own condition.
      const auto [error, lineBreak] = TakeLineError();
      return TriggerLineError(error, lineBreak);
    }
    case SerStatus::OutbuffFree: return TriggerOutbuffFree();
    case SerStatus::OutbuffUsed: return TriggerOutbuffUsed();
    case SerStatus::OutSent: return TriggerOutSent();
    default: return;
  }
}

void TSerComPortDelivery::DoTrigger(int msg, int triggerHandle, int data) {
  // A copy of the handler is called, so a handler can replace itself safely.
  if (auto h = onTrigger_) h(&Port(), msg, triggerHandle, data);
}

void TSerComPortDelivery::TriggerAvail(int count) {
  if (auto h = onTriggerAvail_) h(&Port(), count);
}

void TSerComPortDelivery::TriggerData(int triggerHandle) {
  if (auto h = onTriggerData_) h(&Port(), triggerHandle);
}

void TSerComPortDelivery::TriggerStatus(int triggerHandle) {
  if (auto h = onTriggerStatus_) h(&Port(), triggerHandle);
}

void TSerComPortDelivery::TriggerTimer(int triggerHandle) {
  if (auto h = onTriggerTimer_) h(&Port(), triggerHandle);
}

void TSerComPortDelivery::TriggerLineError(int error, bool lineBreak) {
  if (auto h = onTriggerLineError_) h(&Port(), error, lineBreak);
}

void TSerComPortDelivery::TriggerModemStatus() {
  if (auto h = onTriggerModemStatus_) h(&Port());
}

void TSerComPortDelivery::TriggerOutbuffFree() {
  if (auto h = onTriggerOutbuffFree_) h(&Port());
}

void TSerComPortDelivery::TriggerOutbuffUsed() {
  if (auto h = onTriggerOutbuffUsed_) h(&Port());
}

void TSerComPortDelivery::TriggerOutSent() {
  if (auto h = onTriggerOutSent_) h(&Port());
}

// A device that hung up or failed ends the port as a close does, once every byte
// received before the failure has been handed over; a failure other than the
// device's read or write is also shown.
void TSerComPortDelivery::HandleFailure(unsigned generation, int code) {
  // Failures from an earlier opening, or those arriving after a close, are ignored.
  if (generation != generation_ || !PortOpen()) return;
  QPointer<TSerComPortDelivery> self(this);
  // Bytes received before the failure are delivered first; if a handler closed or destroyed the
  // port, nothing more is done.
  HandleDeliver(generation);
  if (!self || !PortOpen()) return;
  std::string message;
  // Read, write and invalid-handle faults close the port silently; any other code is turned into
  // its exception message by CheckException.
  if (code != SerErr::ReadFault && code != SerErr::WriteFault && code != SerErr::InvalidHandle) {
    try {
      CheckException(code);
    } catch (const std::exception& e) {
      message = e.what();
    }
  }
  // The system error is read before the close, because closing drops the dispatcher.
  if (const auto d = Dispatcher()) faultError_ = d->LastSystemError();
  CloseAfterFault();
  // The message is shown only after the port has closed.
  if (!message.empty()) ShowException(std::runtime_error(message));
}
