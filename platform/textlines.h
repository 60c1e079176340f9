#pragma once
// Text files of lines, as the programs' own files are kept: Latin-1 bytes, any of
// CR LF, LF or CR ends a line on reading (a last line end adds no empty line), CR
// LF on writing, and a written file is replaced whole or not at all. A file saved
// as UTF-8 (see textencoding.h) is read into the Latin-1 the indicator takes;
// written Latin-1 that would read as UTF-8 is written as UTF-8 (ReadBackAsWritten).
#include <QString>
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textencoding.h"

// A line of UTF-8 text with a character that Latin-1, and so the indicator, lacks.
// Such a line is never left out: the rest of the file would load as if complete.
class ELineBeyondLatin1 : public std::runtime_error {
 public:
  ELineBeyondLatin1(std::size_t lineNumber, const QString& setting);
  std::size_t LineNumber;  // from 1
  QString Setting;         // what the line sets: its text up to its first field
};

// Throws std::runtime_error naming the file when it cannot be read, or naming the
// file and the line when a line cannot be carried to the indicator.
std::vector<std::string> ReadTextLines(const QString& path);
// Splits bytes as ReadTextLines does; throws ELineBeyondLatin1.
std::vector<std::string> SplitTextLines(const std::string& bytes);

// Hands each line of bytes to take, in order, without its line end; nothing is
// skipped ahead of the first.
template <class Take>
void ForEachTextLine(std::string_view bytes, Take take) {
  // The line ends are found by the library's walk: under the fuzzer's
  // instrumentation an indexed walk costs several traced comparisons a byte.
  const auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
  for (auto begin = bytes.begin(); begin != bytes.end();) {
    const auto end = std::find_if(begin, bytes.end(), isLineEnd);
    take(std::string_view(begin, end));
    if (end == bytes.end()) break;
    begin = end + (*end == '\r' && end + 1 != bytes.end() && end[1] == '\n' ? 2 : 1);
  }
}
// Throws std::runtime_error naming the file when it cannot be written; the old
// file is then left as it was. A file its owner made read-only is never written,
// root or not; a rewritten one keeps its owner, mode and links (ReplaceFileContent).
void WriteTextLines(const QString& path, const std::vector<std::string>& lines);
