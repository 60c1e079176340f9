#pragma once
// Text files of lines, as the programs' own files are kept: Latin-1 bytes, any of
// CR LF, LF or CR ends a line on reading (a last line end adds no empty line), CR
// LF on writing, and a written file is replaced whole or not at all.
#include <QString>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Where a file starts with it, the mark is no text and says the file was saved as
// UTF-8: its lines are read as UTF-8 into Latin-1, and a line holding a character
// that Latin-1 lacks is left out, as any line the programs cannot take.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Throws std::runtime_error naming the file when it cannot be read.
std::vector<std::string> ReadTextLines(const QString& path);
// Splits bytes as ReadTextLines does, a leading UTF-8 byte-order mark heeded.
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
// file is then left as it was.
void WriteTextLines(const QString& path, const std::vector<std::string>& lines);
