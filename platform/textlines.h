#pragma once
// Text files of lines, as the programs' own files are kept: Latin-1 bytes, any of
// CR LF, LF or CR ends a line on reading (a last line end adds no empty line), CR
// LF on writing, and a written file is replaced whole or not at all.
#include <QString>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Skipped where a file starts with it: the files are Latin-1, the mark is no text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Throws std::runtime_error naming the file when it cannot be read.
std::vector<std::string> ReadTextLines(const QString& path);
// Splits bytes as ReadTextLines does, a leading UTF-8 byte-order mark skipped.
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
