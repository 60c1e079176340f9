// Any bytes opened as a settings file: the reader's lines hold every byte but the
// line ends, and whatever either model makes of a file its viewer takes for its
// own, the file it saves opens to the same settings and saves to the same bytes
// again, and is told apart from the other indicator's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz/seen_recently.h"
#include "platform/textlines.h"
#include "protocol/database.h"
#include "protocol/database840.h"
#include "protocol/settingsfilekind.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The bytes a save writes: every line ended by CR LF, as WriteTextLines writes them. The lines are kept from one
// input to the next, so that they keep their storage; a model always writes as
// many, so an input neither allocates nor frees for them.
template <class Model>
std::string Saved(const Model& model) {
  static std::vector<std::string> lines;
  model.BuildSetCommands(lines);
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& line : lines) bytes.append(line).append("\r\n");
  return ReadBackAsWritten(QByteArray::fromStdString(bytes)).toStdString();
}

// True when these bytes were saved before: most inputs change no setting, or the
// same few, and proving a saved file again would cost more than all the rest of a
// run. The set forgets everything once it is full, so memory stays bounded.
template <class Model>
bool SavedBefore(const std::string& saved) {
  static std::unordered_set<std::string> seen;
  if (seen.contains(saved)) return true;
  if (seen.size() >= 4096) seen.clear();
  seen.insert(saved);
  return false;
}

// Whatever a model of either indicator makes of lines its viewer opens, the file it
// saves opens to the same settings and saves to the same bytes again. A viewer
// loads nothing from a file it does not take for its own, so neither does this.
// A file it saves is its own, and the other indicator's viewer refuses it.
template <class Model, class Other>
void OpenSaveOpen(const std::vector<std::string>& lines) {
  static const TSettingsFileRecogniser ours{Model(), Other()}, theirs{Other(), Model()};
  if (ours.KindOf(lines) != TSettingsFileKind::kOwn) return;
  Model opened;
  opened.LoadReplies(lines);
  if (SeenRecently(opened)) return;
  const std::string saved = Saved(opened);
  if (SavedBefore<Model>(saved)) return;
  const std::vector<std::string> savedLines = SplitTextLines(saved);
  Model reopened;
  reopened.LoadReplies(savedLines);
  Check(Saved(reopened) == saved);
  Check(ours.KindOf(savedLines) == TSettingsFileKind::kOwn);
  Check(theirs.KindOf(savedLines) == TSettingsFileKind::kOtherModel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  try {
    lines = SplitTextLines(bytes);
  } catch (const ELineBeyondLatin1&) {
    return 0;  // refused whole: nothing loads
  }
  std::size_t kept = 0;
  for (const std::string& line : lines) {
    Check(line.find_first_of("\r\n") == std::string::npos);
    kept += line.size();
  }
  // Latin-1 lines are the file's bytes, every byte but the line ends kept.
  std::size_t lineEnds = 0;
  for (const char c : bytes) lineEnds += c == '\r' || c == '\n';
  if (EncodingOf(bytes) == TTextEncoding::kLatin1) Check(kept + lineEnds == bytes.size());

  OpenSaveOpen<w830::Tdata7400, w840::Tdata7400>(lines);
  OpenSaveOpen<w840::Tdata7400, w830::Tdata7400>(lines);
  return 0;
}
