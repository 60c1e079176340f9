#pragma once
// What a fuzz target proves of a value alone it need prove once: most inputs
// change nothing that matters, or the same few things, and comparing a value with
// the last ones seen costs far less than proving it again.
#include <algorithm>
#include <array>
#include <cstddef>

// True when the value equals one of the last few seen; otherwise it is kept in
// place of the oldest. Kept values are assigned over, never added and dropped: an
// input that allocated more than it freed would make libFuzzer run it again to look
// for a leak.
template <class T>
bool SeenRecently(const T& value) {
  static std::array<T, 16> recent;
  static std::size_t kept = 0;  // how many of recent hold a value seen
  const auto seen = recent.begin() + static_cast<std::ptrdiff_t>(std::min(kept, recent.size()));
  if (std::find(recent.begin(), seen, value) != seen) return true;
  recent[kept++ % recent.size()] = value;
  return false;
}
