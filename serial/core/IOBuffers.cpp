/*
 * Builds the items the threads pass on and runs the queue that carries them. Producers Push items,
 * waking waiters on arrived_, or PushAll without waking anyone. The dispatch thread waits in
 * WaitForWork and takes items that are not data with PopIfNotData, while ReadQueued drains data
 * buffers at the front. Every change to items_ happens under lock_ and moves bytesQueued_ by the
 * item's Size. Pop, Clear and ReadQueued signal roomMade_ for WaitForRoom, and Interrupt sets a
 * flag that every wait's predicate checks.
 */
#include "serial/core/IOBuffers.h"

#include <algorithm>
#include <cstring>

namespace {

// The failure is rethrown as EIOBufferMemory, which is itself a bad_alloc, so handlers for
// bad_alloc still catch it.
std::vector<uint8_t> ZeroedBytes(int count) {
  try {
    return std::vector<uint8_t>(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    throw EIOBufferMemory();
  }
}

}  // namespace

// Size is the full capacity, not Used, so a buffer holding 3 bytes still adds its whole capacity
// to bytesQueued_.
TDataBuffer::TDataBuffer(int capacity) : TIOBuffer(capacity), Data(ZeroedBytes(capacity)) {}

TLogBuffer::TLogBuffer(uint8_t kind, int dataSize, const uint8_t* data, int value, int time, uint16_t subKind)
    : TIOBuffer(std::max(dataSize, 0)), Kind(kind), SubKind(subKind), Time(time), Value(value) {
  // Data is copied only for a positive dataSize, so a null data pointer with a size of 0 is never
  // read.
  if (dataSize > 0) Data.assign(data, data + dataSize);
}

void TIOQueue::Push(std::unique_ptr<TIOBuffer> item) {
  {
    std::lock_guard lock(lock_);
    bytesQueued_ += item->Size();
    items_.push_back(std::move(item));
  }
  arrived_.notify_all();
}

// The caller's vector is left empty, and nobody is woken.
void TIOQueue::PushAll(std::vector<std::unique_ptr<TIOBuffer>>& items) {
  {
    std::lock_guard lock(lock_);
    for (auto& item : items) {
      bytesQueued_ += item->Size();
      items_.push_back(std::move(item));
    }
  }
  items.clear();
}

std::unique_ptr<TIOBuffer> TIOQueue::PopIfNotData() {
  std::unique_ptr<TIOBuffer> item;
  {
    std::lock_guard lock(lock_);
    // A data buffer at the front blocks this call, even when status or failure items wait behind
    // it; no roomMade_ signal is sent.
    if (items_.empty() || dynamic_cast<TDataBuffer*>(items_.front().get())) return nullptr;
    item = std::move(items_.front());
    items_.pop_front();
    bytesQueued_ -= item->Size();
  }
  return item;
}

TIOBuffer* TIOQueue::Peek() {
  std::lock_guard lock(lock_);
  // A second Peek while the front item is in use returns nullptr, so only one consumer looks at
  // the item at a time.
  if (items_.empty() || items_.front()->InUse) return nullptr;
  items_.front()->InUse = true;
  return items_.front().get();
}

std::unique_ptr<TIOBuffer> TIOQueue::Pop() {
  std::unique_ptr<TIOBuffer> item;
  {
    std::lock_guard lock(lock_);
    if (items_.empty()) return nullptr;
    item = std::move(items_.front());
    items_.pop_front();
    bytesQueued_ -= item->Size();
  }
  roomMade_.notify_all();
  return item;
}

void TIOQueue::Clear() {
  {
    std::lock_guard lock(lock_);
    // In-use items keep their places; for example, with three items and the first one in use, only
    // the first remains.
    std::erase_if(items_, [this](const std::unique_ptr<TIOBuffer>& item) {
      if (item->InUse) return false;
      bytesQueued_ -= item->Size();
      return true;
    });
  }
  roomMade_.notify_all();
}

int TIOQueue::BytesQueued() const { return bytesQueued_; }

bool TIOQueue::Empty() const {
  std::lock_guard lock(lock_);
  return items_.empty();
}

size_t TIOQueue::Count() const {
  std::lock_guard lock(lock_);
  return items_.size();
}

void TIOQueue::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(lock_);
  arrived_.wait_for(lock, timeout, [this] {
    // poked_ is cleared after every wait, including a timed-out one, so one Poke ends one wait; a
    // Poke made before the wait ends the next one at once.
    return interrupted_ || poked_ || (!items_.empty() && !dynamic_cast<TDataBuffer*>(items_.front().get()));
  });
  poked_ = false;
}

bool TIOQueue::WaitForData(std::chrono::milliseconds timeout) {
  std::unique_lock lock(lock_);
  arrived_.wait_for(lock, timeout, [this] { return interrupted_ || !items_.empty(); });
  // After Interrupt with nothing queued this returns false.
  return !items_.empty();
}

void TIOQueue::Poke() {
  {
    std::lock_guard lock(lock_);
    poked_ = true;
  }
  arrived_.notify_all();
}

bool TIOQueue::WaitForRoom(int limit) {
  // This first check reads the atomic without the lock, so the common case takes no lock.
  if (bytesQueued_ <= limit) return true;
  std::unique_lock lock(lock_);
  roomMade_.wait(lock, [&] { return bytesQueued_ <= limit || interrupted_; });
  // After Interrupt this returns false while more than limit bytes are still queued.
  return bytesQueued_ <= limit;
}

void TIOQueue::Interrupt() {
  {
    std::lock_guard lock(lock_);
    interrupted_ = true;
  }
  arrived_.notify_all();
  roomMade_.notify_all();
}

// Example: with count 10, a front buffer at Used 6 and Read 2 gives 4 bytes and is freed; the next
// buffer, at Used 8 and Read 0, gives 6 bytes, is left at Read 6, and the call returns 10.
int TIOQueue::ReadQueued(uint8_t* out, int count) {
  int copied = 0;
  bool freed = false;
  bool uncovered = false;  // an item that is not data came to the front
  {
    std::lock_guard lock(lock_);
    while (copied < count && !items_.empty()) {
      auto* data = dynamic_cast<TDataBuffer*>(items_.front().get());
      if (!data) break;
      const int n = std::min(count - copied, data->Used - data->Read);
      std::memcpy(out + copied, data->Data.data() + data->Read, static_cast<size_t>(n));
      data->Read += n;
      copied += n;
      if (data->Read < data->Used) break;
      bytesQueued_ -= data->Size();
      items_.pop_front();
      freed = true;
      // Recomputed after each pop; a status or failure item that now leads satisfies WaitForWork's
      // predicate, so the dispatch thread is woken.
      uncovered = !items_.empty() && !dynamic_cast<TDataBuffer*>(items_.front().get());
    }
  }
  if (freed) roomMade_.notify_all();
  if (uncovered) arrived_.notify_all();
  return copied;
}

int TIOQueue::InputQueued() const {
  std::lock_guard lock(lock_);
  if (items_.empty()) return 0;
  const auto* data = dynamic_cast<const TDataBuffer*>(items_.front().get());
  // Only the front buffer counts; unread bytes in the data buffers behind it are not included.
  return data ? data->Used - data->Read : 0;
}

void TIOQueue::ForEach(const std::function<void(const TIOBuffer&)>& visit) const {
  std::lock_guard lock(lock_);
  // visit runs while lock_ is held, so it must not call back into this queue.
  for (const auto& item : items_) visit(*item);
}
