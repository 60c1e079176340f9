// Any bytes as the replies of a full settings read from one indicator: the first
// byte says which (odd the W840, even the W830), the rest is cut at line ends, each
// reply goes behind the prefix of its query, as the settings transfer collects them,
// and the lines load into that indicator's model without failing. Loading the same
// lines again changes nothing, and neither does loading the model's own set
// commands: what a model writes reads back as it holds it.
//
// One read answers one indicator's queries, which differ from the other's in their
// order and their replies' shapes: the same bytes read for both would spend half of
// every run on replies that answer no query of the model they load into.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/seen_recently.h"
#include "platform/textlines.h"
#include "protocol/database.h"
#include "protocol/database840.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The queries of a full read are the same whatever the model holds: they are
// asked once, not for every input.
template <class Model>
const std::vector<std::string>& ReplyPrefixes() {
  static const std::vector<std::string> prefixes = [] {
    std::vector<std::string> queries, made;
    Model().BuildQueries(true, queries, made);
    return made;
  }();
  return prefixes;
}

// The replies, cut at line ends (CR, LF or both), each behind the prefix of its
// query. The lines are kept from one input to the next, so that their strings keep
// their storage: the list only grows, and an input loads as many lines as it has
// replies.
template <class Model>
std::span<const std::string> ReadLines(std::string_view replies) {
  const std::vector<std::string>& prefixes = ReplyPrefixes<Model>();
  static std::vector<std::string> kept;
  std::size_t count = 0;
  ForEachTextLine(replies, [&](std::string_view reply) {
    if (kept.size() == count) kept.emplace_back();
    kept[count].assign(prefixes[count % prefixes.size()]).append(reply);
    ++count;
  });
  return {kept.data(), count};
}

template <class Model>
void LoadReadReplies(std::string_view replies) {
  const std::span<const std::string> lines = ReadLines<Model>(replies);
  Model model;
  model.LoadReplies(lines);

  Model again = model;
  again.LoadReplies(lines);
  Check(again == model);

  if (SeenRecently(model)) return;
  // Kept from one input to the next, so that its lines keep their storage: it
  // always holds as many lines, so an input neither allocates nor frees for them.
  static std::vector<std::string> commands;
  model.BuildSetCommands(commands);
  Model reloaded = model;
  reloaded.LoadReplies(commands);
  Check(reloaded == model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view replies(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 1)
    LoadReadReplies<w840::Tdata7400>(replies);
  else
    LoadReadReplies<w830::Tdata7400>(replies);
  return 0;
}
