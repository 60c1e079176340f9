#pragma once
// The texts of the programs' code as the manual test needs them: the code read
// into tokens (comments left out, literals decoded), and the texts that reach
// the prompter's message boxes, each with the place it is written.
#include <QString>
#include <vector>

struct TToken {
  enum TKind { kName, kText, kMark } kind;
  QString text;  // a name, a literal as the program holds it, or punctuation
  int line;
};

struct TSourceFile {
  QString path;  // as the failure messages name it, relative to the tree
  std::vector<TToken> tokens;
};

// The code of one file as tokens: comments dropped, string literals decoded and
// adjacent ones joined as the compiler joins them.
std::vector<TToken> Tokens(const QString& code);

struct TBoxText {
  QString text;   // as the program holds it, its varying parts %1, %2, ...
  QString where;  // file:line of the literal
};

// The texts that reach a message box: the literals passed to MessageDlg or
// ShowMessage or to a function that hands its text on to one, and those such
// an argument takes from a constant, a variable or a function's return; and the
// texts of the exceptions thrown, which the guard shows (a std::logic_error is a
// programming fault, no message for a technician).
std::vector<TBoxText> BoxTexts(const std::vector<TSourceFile>& files);
