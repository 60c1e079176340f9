/*
 * Carries out the table-driven settings engine. FormatLine fills a command format with its values.
 * TLineLoader range-checks each parsed field before it reaches a model. AppendQueries expands a
 * query table into parallel query and prefix lists. ShapeFits finds the table entry a query came
 * from and checks the reply against it. HasProtectedCommands looks only at the first three
 * characters of each line.
 */
#include "protocol/settingsengine.h"

#include <algorithm>
#include <charconv>

namespace settings {

void FormatLine(std::string_view format, const TLineValues& values, std::string& out) {
  // Room for the longest line these values make, so that the line grows once.
  std::size_t room = format.size();
  // Eleven characters hold any int32_t in decimal, sign included (-2147483648), and the markers
  // are counted in format.size() too, so room is never short.
  for (const TLineArg& value : values) room += value.isText ? value.text.size() : 11;
  out.clear();
  out.reserve(room);
  auto next = values.begin();
  std::size_t done = 0;  // the format up to here is written
  // The loop ends when no '%' remains, when a '%' is the format's last character, or when the
  // values run out; whatever is left of the format, markers included, then goes out as it stands.
  // Whatever character follows a '%', the pair takes the next value.
  for (std::size_t p = format.find('%'); p != std::string_view::npos && p + 1 < format.size() && next != values.end();
       p = format.find('%', done)) {
    out.append(format.substr(done, p - done));
    if (next->isText) {
      out.append(next->text);
    } else {
      // Sixteen bytes hold the longest int32_t text, so to_chars has room for every number.
      char digits[16];
      out.append(digits, std::to_chars(digits, digits + sizeof digits, next->number).ptr);
    }
    ++next;
    // Steps over the '%' and its letter: "LBT%d," with 0 writes "LBT", then "0", and done moves to
    // 5, so the last append adds "," to make "LBT0,".
    done = p + 2;
  }
  out.append(format.substr(done));
}

bool TLineLoader::Int(int field, int32_t min, int32_t max, int32_t& target, int32_t offset) const {
  int32_t v = 0;
  if (!p_.GetInteger(field, v, min, max)) return false;
  // The offset shifts the wire numbering to the model's: with offset 1, a field of 1 stores 0.
  target = v - offset;
  return true;
}

bool TLineLoader::Flag(int field, bool& target) const {
  int32_t v = 0;
  if (!p_.GetInteger(field, v, 0, 1)) return false;
  target = v == 1;
  return true;
}

void TLineLoader::Text(int field, std::size_t minLen, std::size_t maxLen, std::string& target) const {
  std::string text;
  if (p_.GetString(field, text, minLen, maxLen) && IsStorableText(text)) target = std::move(text);
}

int TLineLoader::Index(int32_t min, int32_t max) const {
  int32_t v = 0;
  return p_.GetInteger(0, v, min, max) ? v : -1;
}

void AppendQueries(const std::vector<TQuery>& table, std::vector<std::string>& queries,
                   std::vector<std::string>& prefixes) {
  for (const TQuery& q : table) {
    for (int index = q.first; index <= q.last; ++index) {
      const std::string mnemonic(q.mnemonic);
      // One query and one prefix are pushed per index, so the two lists stay parallel; an entry
      // with first 1 and last 3 adds three of each.
      queries.push_back(mnemonic + "?" + FormatLine(q.index, {index}));
      prefixes.push_back(mnemonic + FormatLine(q.replyIndex, {index}));
    }
  }
}

namespace {

bool FieldsFit(TReplyFields fields, std::string_view reply) {
  if (fields.count == 0) return true;
  // A parser of its own counts the reply's fields, so the caller's parser state is left untouched.
  Tcommsobj parser;
  parser.ParseReply(reply, false, false);
  const int count = parser.FieldCount();
  return fields.orMore ? count >= fields.count : count == fields.count;
}

}  // namespace

bool ShapeFits(const std::vector<TQuery>& table, std::string_view query, std::string_view reply) {
  if (reply == "?") return true;
  for (const TQuery& q : table) {
    // The mnemonic must be followed at once by '?'; a query that is the bare mnemonic gives an
    // empty substr and is passed over.
    if (!query.starts_with(q.mnemonic) || query.substr(q.mnemonic.size(), 1) != "?") continue;
    const std::string_view asked = query.substr(q.mnemonic.size() + 1);
    for (int index = q.first; index <= q.last; ++index) {
      const std::string echo = FormatLine(q.index, {index});
      if (asked != echo) continue;
      // The text before the first comma must equal the index text, and a reply without a comma is
      // compared whole. The first entry whose index text matches decides the result.
      if (q.echoesIndex && reply.substr(0, reply.find(',')) != echo) return false;
      return FieldsFit(q.fields, reply);
    }
  }
  return true;
}

bool IsStorableText(std::string_view text) { return text.find_first_of("\";\r\n") == std::string_view::npos; }

std::string GetField(std::string_view text, int n, char separator) {
  // A negative n counts as 0: GetField("a,b,c", 1, ',') is "b", and with n 3 it is empty.
  for (int i = 0; i < std::max(n, 0); ++i) {
    const std::size_t p = text.find(separator);
    if (p == std::string_view::npos) return std::string();
    text.remove_prefix(p + 1);
  }
  return std::string(text.substr(0, text.find(separator)));
}

}  // namespace settings

bool TSettingsModel::HasProtectedCommands(const std::vector<std::string>& list) {
  // Only the first three characters are compared, letter case included.
  static constexpr std::string_view kProtected[] = {"CWT", "ENU", "IAD", "ICR", "LBT", "MTD", "WMD", "ZST"};
  return std::any_of(list.begin(), list.end(), [](const std::string& line) {
    if (line.size() < 3) return false;
    const std::string_view m = std::string_view(line).substr(0, 3);
    return std::find(std::begin(kProtected), std::end(kProtected), m) != std::end(kProtected);
  });
}
