#pragma once
// Replaces a file's whole content the way a technician's files must be treated:
// through a temporary file and a rename, so a failed write leaves the old file,
// while the file keeps its owner, its mode and its links. A run with sudo gives a
// user's file back to the user; a symbolic link stays a link and its target is
// written; a file with other hard links, one in a folder we may not write, or one
// that belongs to someone else whom we could not give it back to, is written in
// place instead. A file whose owner may not write it is refused, root or not.
#include <QByteArray>
#include <QString>

// What a refused write says of a file its owner made read-only.
inline constexpr char kReadOnlyFileText[] = "The file is read-only";
// Whether fileName names (through its links) a file its owner made read-only.
bool IsReadOnlyFile(const QString& fileName);

// True when written; otherwise error says why.
bool ReplaceFileContent(const QString& fileName, const QByteArray& bytes, QString& error);
