/*
 * Moves received bytes from the reader thread to the GUI side through an 8192-byte ring indexed by
 * running positions, with an input queue behind it for bytes that do not fit. The reader copies
 * into free room and commits with Received, and committing runs the data triggers over the new
 * bytes, which queue avail and data messages. A claimed delivery request makes the GUI side run
 * Deliver, which hands each message to the handler. For avail and data messages, GetChar and
 * GetBlock read ahead and the bytes they read are consumed when the handler returns, making room
 * for queued bytes to move up.
 */
#include "serial/core/SerReceiveRing.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "serial/core/SerErrorCodes.h"

namespace {

// Folds only ASCII letters and leaves bytes from 128 up as they are.
uint8_t Folded(uint8_t b) { return static_cast<uint8_t>(b < 128 ? std::toupper(b) : b); }

// Moves the trigger's match on by one byte; true when the pattern is complete.
bool Advance(TDataTrigger& t, uint8_t b) {
  const uint8_t c = t.IgnoreCase ? Folded(b) : b;
  const size_t last = t.Pattern.size() - 1;
  // Matching[k] holds whether the last k+1 bytes equal the pattern's first k+1. The loop runs
  // downward so each entry reads its neighbour's value from the previous byte; for "OK", 'O' sets
  // Matching[0] and a following 'K' sets Matching[1].
  for (size_t k = last; k > 0; --k)
    t.Matching[k] = t.Matching[k - 1] && static_cast<uint8_t>(t.Pattern[k]) == c;
  t.Matching[0] = static_cast<uint8_t>(t.Pattern[0]) == c;
  return t.Matching[last];
}

}  // namespace

TSerReceiveRing::TSerReceiveRing(TIOQueue& input, const std::atomic<bool>& kill, const std::atomic<bool>& stopped,
                                 TSerTrace& trace, TSerDispatchLog& log, std::function<void()> requestDelivery)
    : input_(input), kill_(kill), stopped_(stopped), trace_(trace), log_(log),
      requestDelivery_(std::move(requestDelivery)) {}

void TSerReceiveRing::Allocate() {
  std::lock_guard lock(lock_);
  ring_.assign(kSize, 0);
  received_ = consumed_ = scanned_ = notified_ = 0;
  pending_.clear();
  dataTriggers_.clear();
  inAvail_ = deliveryPosted_ = false;
  getCount_ = 0;
  availThreshold_ = 0;
}

int TSerReceiveRing::CopyIntoRing(const uint8_t* data, int count) {
  uint64_t start = 0;
  int taken = 0;
  {
    std::lock_guard lock(lock_);
    // Bytes may go straight into the ring only while nothing is queued, else they would pass older
    // ones. Otherwise nothing is taken and the caller queues them all.
    if (input_.BytesQueued() == 0) {
      start = received_ % kSize;
      taken = std::min(count, kSize - UnreadLocked());
    }
  }
  // The copy wraps: start 8000 with 500 taken puts 192 bytes at the end and 308 at the front.
  const int first = std::min(taken, kSize - static_cast<int>(start));
  std::memcpy(ring_.data() + start, data, static_cast<size_t>(first));
  std::memcpy(ring_.data(), data + first, static_cast<size_t>(taken - first));
  return taken;
}

// A short read (a reply, a slow line) is announced at once. A long one is part of
// a stream, announced when the device runs dry or a batch has gathered, so that
// the GUI thread wakes once per batch, not once per read.
void TSerReceiveRing::Received(int copied, std::vector<std::unique_ptr<TIOBuffer>>& rest, bool shortRead) {
  bool post;
  {
    std::lock_guard lock(lock_);
    CommitLocked(copied);
    if (!rest.empty()) {
      // The ring had no room for them when the reader looked.
      log_.Add(SerLog::Dispatch, SerLog::BufferFull, 0, "Dispatch buffer full.");
      input_.PushAll(rest);
      // Room may have opened since the reader looked, so queued bytes move up at once.
      ExtractLocked();
    }
    post = (shortRead || UnreadLocked() + input_.BytesQueued() >= kStreamBatch || !pending_.empty()) &&
           ClaimDeliveryLocked();
  }
  if (post) RequestDelivery();
}

void TSerReceiveRing::CommitLocked(int count) {
  if (count <= 0) return;
  received_ += static_cast<uint64_t>(count);
  ScanLocked();
}

// New bytes are examined one by one while data triggers exist. At a match the
// bytes before the pattern are announced first, then each trigger that matched,
// the last added first.
void TSerReceiveRing::ScanLocked() {
  if (dataTriggers_.empty()) {
    // With no triggers nothing is scanned, so scanned_ keeps up with received_ and avails still
    // see new bytes.
    scanned_ = received_;
    return;
  }
  std::vector<size_t> matched;
  while (scanned_ < received_) {
    const uint8_t b = ring_[static_cast<size_t>(scanned_ % kSize)];
    ++scanned_;
    matched.clear();
    size_t longest = 0;
    for (size_t i = 0; i < dataTriggers_.size(); ++i) {
      if (!Advance(dataTriggers_[i], b)) continue;
      matched.push_back(i);
      longest = std::max(longest, dataTriggers_[i].Pattern.size());
    }
    if (matched.empty()) continue;
    if (handlerInstalled_) {
      // before marks the start of the longest matched pattern. With consumed_ 100 and a 4-byte
      // match ending at 120, before is 116, so 16 unread bytes are announced first when the
      // threshold allows and they go beyond the last avail.
      const uint64_t before = scanned_ - std::min<uint64_t>(longest, scanned_);
      if (availThreshold_ != 0 && before > consumed_ && before > notified_ &&
          static_cast<int>(before - consumed_) >= availThreshold_)
        pending_.push_back({{SerMsg::Avail, 0, 0}, before});
      // Bytes up to here count as announced, so AvailDueLocked does not announce them again.
      notified_ = scanned_;
    }
    for (auto it = matched.rbegin(); it != matched.rend(); ++it) {
      TDataTrigger& t = dataTriggers_[*it];
      // A matched trigger starts over, so its match cannot overlap the next one.
      std::fill(t.Matching.begin(), t.Matching.end(), false);
      if (handlerInstalled_)
        pending_.push_back({{SerMsg::Data, t.Handle, static_cast<int>(t.Pattern.size())}, 0});
    }
  }
}

void TSerReceiveRing::ExtractLocked() {
  const int free = kSize - UnreadLocked();
  if (free == 0) return;
  const int writeIndex = static_cast<int>(received_ % kSize);
  const int room = std::min(free, kSize - writeIndex);
  int got = input_.ReadQueued(ring_.data() + writeIndex, room);
  // The second read fills the front only when the first filled the room up to the end. For
  // example, 300 free at write index 8100 reads 92 bytes, then up to 208.
  if (got == room && free > room) got += input_.ReadQueued(ring_.data(), free - room);
  CommitLocked(got);
}

void TSerReceiveRing::MoveQueuedUp() {
  bool post;
  {
    std::lock_guard lock(lock_);
    ExtractLocked();
    post = ClaimDeliveryLocked();
  }
  if (post) RequestDelivery();
}

void TSerReceiveRing::AnnounceArrived() {
  bool post;
  {
    std::lock_guard lock(lock_);
    post = ClaimDeliveryLocked();
  }
  if (post) RequestDelivery();
}

// An avail is due when bytes arrived since the last one and enough are unread.
bool TSerReceiveRing::AvailDueLocked() const {
  // scanned_ differing from notified_ means bytes came since the last avail.
  return handlerInstalled_ && availThreshold_ > 0 && scanned_ != notified_ && UnreadLocked() >= availThreshold_;
}

bool TSerReceiveRing::ClaimDeliveryLocked() {
  // deliveryPosted_ keeps only one request outstanding, and Deliver clears it when it runs dry or
  // stops.
  if (kill_ || deliveryPosted_ || (pending_.empty() && !AvailDueLocked())) return false;
  deliveryPosted_ = true;
  return true;
}

void TSerReceiveRing::RequestDelivery() {
  if (requestDelivery_) requestDelivery_();
}

// Bytes waiting behind a full ring move up as soon as the GUI side makes room,
// without a round trip through the dispatch thread.
bool TSerReceiveRing::ConsumeLocked(int count) {
  const bool wasFull = UnreadLocked() == kSize;
  consumed_ += static_cast<uint64_t>(count);
  if (!kill_) ExtractLocked();
  return wasFull && UnreadLocked() < kSize;
}

int TSerReceiveRing::UnreadLocked() const { return static_cast<int>(received_ - consumed_); }

int TSerReceiveRing::PeekLocked(int n, uint8_t& byte) const {
  if (n < 1 || UnreadLocked() < n) return SerErr::BufferIsEmpty;
  // n counts from 1 at the oldest unread byte.
  byte = ring_[static_cast<size_t>((consumed_ + static_cast<uint64_t>(n) - 1) % kSize)];
  return SerErr::Ok;
}

int TSerReceiveRing::PeekChar(int n, uint8_t& byte) {
  std::lock_guard lock(lock_);
  if (ring_.empty()) return SerErr::CommNotOpen;
  return PeekLocked(n, byte);
}

int TSerReceiveRing::InBuffUsed() {
  std::lock_guard lock(lock_);
  // Bytes already read inside a message are still in the ring but are no longer counted.
  return UnreadLocked() - (inAvail_ ? getCount_ : 0);
}

int TSerReceiveRing::GetChar(uint8_t& byte) {
  int result;
  bool post = false;
  {
    std::lock_guard lock(lock_);
    if (ring_.empty()) return SerErr::CommNotOpen;
    if (inAvail_) {
      // Inside a message, reading only advances getCount_, and the bytes are consumed when the
      // message finishes.
      result = PeekLocked(getCount_ + 1, byte);
      if (result == 0) ++getCount_;
    } else {
      result = PeekLocked(1, byte);
      if (result == 0) {
        ConsumeLocked(1);
        post = ClaimDeliveryLocked();
      }
    }
  }
  if (post) RequestDelivery();
  if (result == 0) trace_.Add('R', &byte, 1);
  return result;
}

int TSerReceiveRing::GetBlock(uint8_t* out, int count) {
  if (count <= 0) return 0;
  bool post = false;
  uint64_t start;
  {
    std::lock_guard lock(lock_);
    if (ring_.empty()) return SerErr::CommNotOpen;
    const int offset = inAvail_ ? getCount_ : 0;
    if (UnreadLocked() - offset < count) return SerErr::GetBlockFail;
    start = (consumed_ + static_cast<uint64_t>(offset)) % kSize;
  }
  const int first = std::min(count, kSize - static_cast<int>(start));
  std::memcpy(out, ring_.data() + start, static_cast<size_t>(first));
  std::memcpy(out + first, ring_.data(), static_cast<size_t>(count - first));
  {
    std::lock_guard lock(lock_);
    if (inAvail_) {
      getCount_ += count;
    } else {
      ConsumeLocked(count);
      post = ClaimDeliveryLocked();
    }
  }
  if (post) RequestDelivery();
  trace_.Add('R', out, static_cast<size_t>(count));
  return count;
}

void TSerReceiveRing::Flush() {
  std::lock_guard lock(lock_);
  // Inside a message consumed_ cannot move here, or the finish would then consume getCount_ bytes
  // of the ones after it. consumeAll_ makes the finish consume all unread bytes instead.
  if (inAvail_)
    consumeAll_ = true;
  else
    consumed_ = received_;
  for (TDataTrigger& t : dataTriggers_) std::fill(t.Matching.begin(), t.Matching.end(), false);
  input_.Clear();
}

// Bytes that came before the port could hear of them are announced now.
void TSerReceiveRing::SetAvailThreshold(int threshold) {
  bool post;
  {
    std::lock_guard lock(lock_);
    // A negative threshold becomes 0, which stops avails.
    availThreshold_ = std::max(threshold, 0);
    post = ClaimDeliveryLocked();
  }
  if (post) RequestDelivery();
}

void TSerReceiveRing::SetPortHandlerInstalled(bool installed) {
  bool post;
  {
    std::lock_guard lock(lock_);
    handlerInstalled_ = installed;
    post = ClaimDeliveryLocked();
  }
  if (post) RequestDelivery();
}

bool TSerReceiveRing::InAvailMessage() {
  std::lock_guard lock(lock_);
  return inAvail_;
}

void TSerReceiveRing::Deliver(const std::function<void(const TTriggerMessage&)>& handler) {
  // A handler that waits in a nested event loop leaves the rest to this delivery.
  if (delivering_) return;
  delivering_ = true;
  struct Done {
    bool& flag;
    // Clears delivering_ on every way out of the loop, including a throwing handler.
    ~Done() { flag = false; }
  } done{delivering_};
  for (;;) {
    TTriggerMessage message{};
    {
      std::lock_guard lock(lock_);
      if (stopped_) {
        // Clearing the flag lets a later claim post again.
        deliveryPosted_ = false;
        return;
      }
      if (!pending_.empty()) {
        const TPendingMessage p = pending_.front();
        pending_.pop_front();
        message = p.Message;
        if (message.Msg == SerMsg::Avail) {
          // An avail queued by the scan covers only the unread bytes before End. End 116 with
          // consumed_ 110 gives 6, and an avail whose bytes were already consumed past End is
          // dropped.
          const int count = static_cast<int>(std::min<uint64_t>(p.End - std::min(p.End, consumed_), UnreadLocked()));
          if (count <= 0) continue;
          message.WParam = message.Value = count;
        }
      } else if (AvailDueLocked()) {
        notified_ = scanned_;
        message = {SerMsg::Avail, UnreadLocked(), UnreadLocked()};
      } else {
        deliveryPosted_ = false;
        return;
      }
      // Only avail and data messages let GetChar and GetBlock read ahead; during timer and status
      // messages, bytes are consumed as they are read.
      inAvail_ = message.Msg == SerMsg::Avail || message.Msg == SerMsg::Data;
      getCount_ = 0;
      consumeAll_ = false;
    }
    log_.Add(SerLog::Trigger,
             message.Msg == SerMsg::Avail   ? SerLog::Avail
             : message.Msg == SerMsg::Data  ? SerLog::Data
             : message.Msg == SerMsg::Timer ? SerLog::Timer
                                            : SerLog::Status,
             static_cast<uint32_t>(message.WParam));
    struct Finish {
      TSerReceiveRing& r;
      // Runs as each iteration ends, after the handler and even when it throws, and consumes what
      // the handler read.
      ~Finish() {
        std::lock_guard lock(r.lock_);
        if (!r.inAvail_) return;
        const int consumed = r.consumeAll_ ? r.UnreadLocked() : std::min(r.getCount_, r.UnreadLocked());
        r.inAvail_ = false;
        r.getCount_ = 0;
        r.consumeAll_ = false;
        r.ConsumeLocked(consumed);
      }
    } finish{*this};
    handler(message);
  }
}

void TSerReceiveRing::Enqueue(const std::vector<TTriggerMessage>& messages) {
  bool post;
  {
    std::lock_guard lock(lock_);
    // With no handler installed, the messages are dropped.
    if (!handlerInstalled_) return;
    if (AvailDueLocked()) {
      pending_.push_back({{SerMsg::Avail, 0, 0}, scanned_});
      notified_ = scanned_;
    }
    for (const TTriggerMessage& m : messages) pending_.push_back({m, 0});
    post = ClaimDeliveryLocked();
  }
  if (post) RequestDelivery();
}

void TSerReceiveRing::AddDataTrigger(int handle, const std::string& pattern, bool ignoreCase) {
  TDataTrigger t{handle, pattern, ignoreCase, std::vector<bool>(pattern.size(), false)};
  if (ignoreCase)
    for (char& c : t.Pattern) c = static_cast<char>(Folded(static_cast<uint8_t>(c)));
  std::lock_guard lock(lock_);
  dataTriggers_.push_back(std::move(t));
}

bool TSerReceiveRing::RemoveDataTrigger(int handle) {
  std::lock_guard lock(lock_);
  return EraseTrigger(dataTriggers_, handle);
}

void TSerReceiveRing::SaveTo(TTriggerSet& set) {
  std::lock_guard lock(lock_);
  set.Data = dataTriggers_;
  set.AvailThreshold = availThreshold_;
}

void TSerReceiveRing::RestoreFrom(const TTriggerSet& set) {
  std::lock_guard lock(lock_);
  dataTriggers_ = set.Data;
  // Saved matches are cleared, so a restored trigger starts over.
  for (TDataTrigger& t : dataTriggers_) std::fill(t.Matching.begin(), t.Matching.end(), false);
  availThreshold_ = set.AvailThreshold;
}
