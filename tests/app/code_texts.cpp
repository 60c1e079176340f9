/*
 * Finds the texts a program can show in a message box, from its source alone. Tokens splits the
 * code into names, marks and string literals. FindBoxFunctions starts from MessageDlg and
 * ShowMessage and keeps adding functions whose parameters reach such a box, through a call or a
 * throw, until a full pass adds nothing. BoxTexts then walks each argument that reaches a box and
 * each thrown expression other than std::logic_error. TCollector records their literals and
 * follows the called functions' return statements and the assignments of named values, down to a
 * fixed depth, visiting each function and each assignment only once.
 */
#include "tests/app/code_texts.h"

#include <QMap>
#include <QSet>
#include <set>

namespace {

// Digits count as name characters, so a number such as 42 or 0x1F becomes a single kName token.
bool NameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The character an escape stands for, from just after its backslash; moves i past it.
QString Escaped(const QString& code, qsizetype& i) {
  // Only n, t, r, 0 and x are translated; any other escaped character, such as a quote or a
  // backslash, stands for itself.
  const QChar c = code[i++];
  switch (c.unicode()) {
    case 'n': return QStringLiteral("\n");
    case 't': return QStringLiteral("\t");
    case 'r': return QStringLiteral("\r");
    case '0': return QString(QChar(0));
    case 'x': {
      qsizetype end = i;
      while (end < code.size() && end - i < 2 && QStringLiteral("0123456789abcdefABCDEF").contains(code[end])) ++end;
      const QChar hex(code.mid(i, end - i).toUShort(nullptr, 16));
      i = end;
      return QString(hex);
    }
    default: return QString(c);
  }
}

// A string literal from its opening quote; moves i past its closing one.
QString Literal(const QString& code, qsizetype& i) {
  QString text;
  // Reading stops at the closing quote or at the end of the code; the step after the loop moves
  // past that quote.
  for (++i; i < code.size() && code[i] != QLatin1Char('"');) {
    if (code[i] == QLatin1Char('\\')) {
      ++i;
      text += Escaped(code, i);
    } else {
      text += code[i++];
    }
  }
  ++i;
  return text;
}

// Only these pairs become one token; any other run of marks, such as >> or ++, is split into
// single characters.
const QStringList kTwoCharMarks = {QStringLiteral("=="), QStringLiteral("!="), QStringLiteral("<="),
                                   QStringLiteral(">="), QStringLiteral("+="), QStringLiteral("->"),
                                   QStringLiteral("::"), QStringLiteral("&&"), QStringLiteral("||")};

// The index of the bracket that closes the one at open, or the end.
size_t Closing(const std::vector<TToken>& t, size_t open) {
  // All three bracket kinds share one depth count, and open must be a bracket for the count to
  // start; e.g. ( a [ b ] ) goes to depth 1, 2, 1, 0 and returns the index of the last mark. If
  // nothing balances it, t.size() is returned.
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (t[i].kind != TToken::kMark) continue;
    const QString& m = t[i].text;
    if (m == QLatin1String("(") || m == QLatin1String("{") || m == QLatin1String("[")) ++depth;
    if (m == QLatin1String(")") || m == QLatin1String("}") || m == QLatin1String("]")) {
      if (--depth == 0) return i;
    }
  }
  return t.size();
}

// A kText token never matches, so a string literal containing "(" or "return" is never taken for
// code.
bool Is(const std::vector<TToken>& t, size_t i, const char* text) {
  return i < t.size() && t[i].text == QLatin1String(text) && t[i].kind != TToken::kText;
}

// Keywords that take parentheses, so that if (x) { is never taken for a function named if.
const QSet<QString> kNotFunctions = {QStringLiteral("if"),     QStringLiteral("for"),   QStringLiteral("while"),
                                     QStringLiteral("switch"), QStringLiteral("catch"), QStringLiteral("return")};

// A function's body: the braces after its parameters and qualifiers.
struct TBody {
  // file indexes the source files; name, open and close are token indexes of the function's name
  // and its two braces.
  size_t file, name, open, close;
};

// Where each function of the code is defined, by its name.
QMap<QString, std::vector<TBody>> Definitions(const std::vector<TSourceFile>& files) {
  // A name, its balanced parentheses, any const, override or noexcept, then { counts as a
  // definition; a declaration ending in ; is not one. All bodies sharing a name, such as overloads
  // or methods of different classes, are kept together in one list.
  QMap<QString, std::vector<TBody>> definitions;
  for (size_t f = 0; f < files.size(); ++f) {
    const auto& t = files[f].tokens;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i].kind != TToken::kName || kNotFunctions.contains(t[i].text) || !Is(t, i + 1, "(")) continue;
      size_t j = Closing(t, i + 1) + 1;
      while (Is(t, j, "const") || Is(t, j, "override") || Is(t, j, "noexcept")) ++j;
      if (Is(t, j, "{")) definitions[t[i].text].push_back({f, i, j, Closing(t, j)});
    }
  }
  return definitions;
}

// The body of the outermost function around token i of a file, or the whole file.
std::pair<size_t, size_t> EnclosingFunction(const std::vector<TToken>& t, size_t i) {
  // Keeps a stack of the braces still open before token i and takes the outermost one preceded by
  // ), after skipping const, override or mutable; namespace and class braces follow a name, so
  // they are passed over.
  std::pair<size_t, size_t> scope{0, t.size()};
  std::vector<size_t> open;
  for (size_t k = 0; k < i; ++k) {
    if (Is(t, k, "{")) open.push_back(k);
    if (Is(t, k, "}") && !open.empty()) open.pop_back();
  }
  for (const size_t o : open) {
    size_t before = o;
    while (before > 0 && (Is(t, before - 1, "const") || Is(t, before - 1, "override") || Is(t, before - 1, "mutable")))
      --before;
    if (before > 0 && Is(t, before - 1, ")")) return {o, Closing(t, o)};
  }
  return scope;
}

class TCollector {
 public:
  // The definitions are worked out once here and shared by every later Collect call.
  explicit TCollector(const std::vector<TSourceFile>& files) : files_(files), definitions_(Definitions(files)) {}

  // The texts of tokens [begin, end) of a file, following names and calls.
  void Collect(size_t f, size_t begin, size_t end, int depth) {
    // A literal is recorded with its path and line; a name followed by ( has its function's return
    // statements followed, any other name its assignments.
    const auto& t = files_[f].tokens;
    for (size_t i = begin; i < end && i < t.size(); ++i) {
      if (t[i].kind == TToken::kText) {
        texts_.push_back({t[i].text, files_[f].path + QLatin1Char(':') + QString::number(t[i].line)});
        continue;
      }
      if (t[i].kind != TToken::kName || depth >= kDepth) continue;
      // A name after ., -> or :: is skipped, as is a qualifier followed by ::, so obj.Text() and
      // Ns::Text() are not followed at all.
      if (i > 0 && (Is(t, i - 1, ".") || Is(t, i - 1, "->") || Is(t, i - 1, "::"))) continue;
      if (Is(t, i + 1, "::")) continue;
      if (Is(t, i + 1, "(")) {
        Returns(t[i].text, depth);
      } else {
        Values(f, i, depth);
      }
    }
  }

  std::vector<TBoxText> Texts() const { return texts_; }

 private:
  // Collect from a call site starts at depth 0; names met at depth 3 are not followed, though
  // literals there are still recorded.
  static constexpr int kDepth = 3;

  void Returns(const QString& name, int depth) {
    // The () prefix keeps function names apart from assignment keys, which take the form
    // path:index, in the one seen_ set; a function is followed once per collector, whatever depth
    // it was reached at.
    if (!seen_.insert(QStringLiteral("()") + name).second) return;
    for (const TBody& body : definitions_.value(name)) {
      const auto& t = files_[body.file].tokens;
      for (size_t i = body.open; i < body.close; ++i)
        if (Is(t, i, "return")) Collect(body.file, i + 1, Statement(t, i + 1), depth + 1);
    }
  }

  // What a constant, a member or a local variable is set to where it is used.
  void Values(size_t f, size_t at, int depth) {
    const QString& name = files_[f].tokens[at].text;
    // A kX name is taken as a constant and searched in every file, a name ending in _ as a member
    // and searched in whole files, and any other name only inside the enclosing function of its
    // own file. Files of one unit share a path without extension, e.g. a/b.cpp and a/b.h.
    const bool constant = name.size() > 1 && name[0] == QLatin1Char('k') && name[1].isUpper();
    const bool member = name.endsWith(QLatin1Char('_'));
    const QString stem = files_[f].path.section(QLatin1Char('.'), 0, -2);
    for (size_t g = 0; g < files_.size(); ++g) {
      const bool sameUnit = files_[g].path.section(QLatin1Char('.'), 0, -2) == stem;
      if (!constant && !sameUnit) continue;
      const auto& t = files_[g].tokens;
      auto [begin, end] = constant || member || g != f ? std::pair<size_t, size_t>{0, t.size()} : EnclosingFunction(t, at);
      for (size_t i = begin; i < end; ++i) {
        if (t[i].kind != TToken::kName || t[i].text != name || (i > 0 && Is(t, i - 1, "."))) continue;
        size_t j = i + 1;
        if (Is(t, j, "[")) j = Closing(t, j) + 1;
        // Counted as a setting: name = x, name += x, name{...}, and the same after a subscript or
        // array extent, such as kTable[] = {...}.
        if (!Is(t, j, "=") && !Is(t, j, "+=") && !Is(t, j, "{")) continue;
        // Keyed by file and token index, so each assignment is collected once even when the name
        // is used in many places.
        const QString key = files_[g].path + QLatin1Char(':') + QString::number(i);
        const size_t end = Statement(t, j + 1);
        // A value chosen with a file dialog is a path the person picked, so nothing after it is
        // collected.
        if (!ChosenPath(t, j + 1, end) && seen_.insert(key).second) Collect(g, j + 1, end, depth + 1);
      }
    }
  }

  // Whether tokens [begin, end) ask the person for a file: a path, not a text of the program.
  static bool ChosenPath(const std::vector<TToken>& t, size_t begin, size_t end) {
    // Matches the names OpenFileName and SaveFileName anywhere in the range, e.g. in
    // QFileDialog::getOpenFileName only if tokenised as that exact name.
    for (size_t i = begin; i < end; ++i)
      if (Is(t, i, "OpenFileName") || Is(t, i, "SaveFileName")) return true;
    return false;
  }

  // The end of the statement or initialiser that starts at i.
  static size_t Statement(const std::vector<TToken>& t, size_t i) {
    // Bracketed parts are skipped whole, so commas and semicolons inside them don't end it; e.g.
    // Foo(a, b) + c; ends at the ;. An unmatched ) or } ends it too, which closes an initialiser
    // or a call argument.
    for (; i < t.size(); ++i) {
      if (Is(t, i, "(") || Is(t, i, "[") || Is(t, i, "{")) {
        i = Closing(t, i);
        continue;
      }
      if (Is(t, i, ";") || Is(t, i, "}") || Is(t, i, ")")) return i;
    }
    return t.size();
  }

  const std::vector<TSourceFile>& files_;
  const QMap<QString, std::vector<TBody>> definitions_;
  // Shared by every Collect call of this collector, so it spans the whole BoxTexts run.
  std::set<QString> seen_;
  std::vector<TBoxText> texts_;
};

// Each argument of the call whose parentheses open at open: its tokens [first, second).
std::vector<std::pair<size_t, size_t>> Arguments(const std::vector<TToken>& t, size_t open) {
  // Commas at the top level of the parentheses split the arguments; e.g. (a, f(b, c), {d}) gives
  // a, f(b, c) and {d}. Empty parentheses give no arguments.
  std::vector<std::pair<size_t, size_t>> arguments;
  const size_t close = Closing(t, open);
  size_t begin = open + 1;
  for (size_t i = begin; i < close; ++i) {
    if (Is(t, i, "(") || Is(t, i, "[") || Is(t, i, "{") || Is(t, i, "<")) {
      if (!Is(t, i, "<")) i = Closing(t, i);
      continue;
    }
    if (Is(t, i, ",")) {
      arguments.push_back({begin, i});
      begin = i + 1;
    }
  }
  if (begin < close) arguments.push_back({begin, close});
  return arguments;
}

// How the text of a parameter reaches a message box: whole, or by some fields of it.
struct TFlow {
  QString type;        // the parameter's type, which names the fields of a braced argument
  QStringList fields;  // none: the whole parameter
};

// The functions that hand a text on to a message box, with the places of their
// parameters whose text reaches it.
using TBoxFunctions = QMap<QString, QMap<int, TFlow>>;

// The calls of a box function in tokens [begin, end): the index of each name.
std::vector<size_t> Calls(const std::vector<TToken>& t, const TBoxFunctions& functions, size_t begin, size_t end) {
  // A box function's name before ( is a call unless const appears inside its parentheses or ), {,
  // const or override follows them; those are taken as its own declaration or definition.
  std::vector<size_t> calls;
  for (size_t i = begin; i + 1 < end && i + 1 < t.size(); ++i) {
    if (t[i].kind != TToken::kName || !functions.contains(t[i].text) || !Is(t, i + 1, "(")) continue;
    const size_t close = Closing(t, i + 1);
    bool declaration = false;
    for (size_t k = i + 2; k < close; ++k) declaration = declaration || Is(t, k, "const");
    if (!declaration && !Is(t, close + 1, "{") && !Is(t, close + 1, "const") && !Is(t, close + 1, "override"))
      calls.push_back(i);
  }
  return calls;
}

// The members of a plain struct, in the order a braced argument gives them.
QStringList Members(const std::vector<TSourceFile>& files, const QString& type) {
  // Finds the first struct Type { or struct Ns::Type { in any file and lists the names directly
  // followed by ;, in order; an unknown type gives an empty list.
  for (const TSourceFile& file : files) {
    const auto& t = file.tokens;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      if (t[i].text != type || !Is(t, i + 1, "{") || t[i].kind != TToken::kName) continue;
      if (!Is(t, i - 1, "struct") && !(Is(t, i - 1, "::") && i > 2 && Is(t, i - 3, "struct"))) continue;
      QStringList members;
      for (size_t k = i + 2; k < Closing(t, i + 1); ++k)
        if (t[k].kind == TToken::kName && Is(t, k + 1, ";")) members << t[k].text;
      return members;
    }
  }
  return {};
}

// The arguments of a box function's call whose text reaches the box.
std::vector<std::pair<size_t, size_t>> TextArguments(const std::vector<TSourceFile>& files, size_t file, size_t call,
                                                     const TBoxFunctions& functions) {
  // Places beyond the call's arguments are skipped. An argument counts whole unless the flow names
  // fields and the argument is a braced list; then each field's position among the struct's
  // members picks the element.
  const auto& t = files[file].tokens;
  std::vector<std::pair<size_t, size_t>> texts;
  const auto arguments = Arguments(t, call + 1);
  const auto flows = functions.value(t[call].text);
  for (auto it = flows.begin(); it != flows.end(); ++it) {
    if (it.key() >= static_cast<int>(arguments.size())) continue;
    const auto argument = arguments[static_cast<size_t>(it.key())];
    if (it.value().fields.isEmpty() || !Is(t, argument.first, "{")) {
      texts.push_back(argument);
      continue;
    }
    const QStringList members = Members(files, it.value().type);
    const auto elements = Arguments(t, argument.first);
    for (const QString& field : it.value().fields) {
      // A field missing from the members gives indexOf -1, which as size_t exceeds any element
      // count, so it is skipped.
      const auto place = static_cast<size_t>(members.indexOf(field));
      if (place < elements.size()) texts.push_back(elements[place]);
    }
  }
  return texts;
}

// The texts of the exceptions thrown in tokens [begin, end), which the guard
// shows; a std::logic_error is a programming fault, no message for a technician.
std::vector<std::pair<size_t, size_t>> Throws(const std::vector<TToken>& t, size_t begin, size_t end) {
  // Takes the tokens from throw up to the next ;, so a bare throw; yields an empty range. It skips
  // std::logic_error by checking for std and logic_error two tokens apart, since :: is one token
  // between them.
  std::vector<std::pair<size_t, size_t>> throws;
  for (size_t i = begin; i < end && i < t.size(); ++i) {
    if (!Is(t, i, "throw")) continue;
    size_t last = i + 1;
    while (last < t.size() && !Is(t, last, ";")) ++last;
    if (!(Is(t, i + 1, "std") && Is(t, i + 3, "logic_error"))) throws.push_back({i + 1, last});
  }
  return throws;
}

TBoxFunctions FindBoxFunctions(const std::vector<TSourceFile>& files) {
  // Both seeds pass their first argument whole to the box. The loop repeats until a pass changes
  // nothing; fields only grow, and an entry becomes whole at most once, so it ends.
  TBoxFunctions functions = {{QStringLiteral("MessageDlg"), {{0, {}}}}, {QStringLiteral("ShowMessage"), {{0, {}}}}};
  const auto definitions = Definitions(files);
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = definitions.begin(); it != definitions.end(); ++it) {
      for (const TBody& body : it.value()) {
        const auto& t = files[body.file].tokens;
        QStringList parameters, types;
        for (const auto& [first, last] : Arguments(t, body.name + 1)) {
          // A parameter's name is its last token and its type the last other name before it,
          // skipping const; e.g. const TMsg& m gives type TMsg and name m.
          parameters << t[last - 1].text;
          QString type;
          for (size_t k = first; k + 1 < last; ++k)
            if (t[k].kind == TToken::kName && t[k].text != QLatin1String("const")) type = t[k].text;
          types << type;
        }
        // Text reaches a box from this body through a throw or through a box function's argument,
        // so both are scanned for the parameters' names.
        std::vector<std::pair<size_t, size_t>> reaching = Throws(t, body.open, body.close);
        for (const size_t call : Calls(t, functions, body.open, body.close))
          for (const auto& argument : TextArguments(files, body.file, call, functions)) reaching.push_back(argument);
        for (const auto& [first, last] : reaching) {
          for (size_t k = first; k < last; ++k) {
            const int place = static_cast<int>(parameters.indexOf(t[k].text));
            if (t[k].kind != TToken::kName || place < 0) continue;
            // p.field counts as a field use, but p.Method( and a bare p count as using the whole
            // parameter.
            const bool field = Is(t, k + 1, ".") && k + 2 < last && !Is(t, k + 3, "(");
            const bool known = functions[it.key()].contains(place);
            TFlow& flow = functions[it.key()][place];
            flow.type = types[place];
            // An entry with no fields means the whole parameter, so a whole use clears any fields
            // and later field uses no longer add to it.
            if (!field && (!known || !flow.fields.isEmpty())) {
              flow.fields.clear();
              grew = true;
            } else if (field && (!known || !flow.fields.isEmpty()) && !flow.fields.contains(t[k + 2].text)) {
              flow.fields << t[k + 2].text;
              grew = true;
            }
          }
        }
      }
    }
  }
  return functions;
}

}  // namespace

std::vector<TToken> Tokens(const QString& code) {
  std::vector<TToken> tokens;
  int line = 1;
  for (qsizetype i = 0; i < code.size();) {
    const QChar c = code[i];
    if (c == QLatin1Char('\n')) ++line;
    if (c.isSpace()) {
      ++i;
    } else if (code.mid(i, 2) == QLatin1String("//")) {
      while (i < code.size() && code[i] != QLatin1Char('\n')) ++i;
    } else if (code.mid(i, 2) == QLatin1String("/*")) {
      const qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
      const qsizetype stop = end < 0 ? code.size() : end + 2;
      line += static_cast<int>(code.mid(i, stop - i).count(QLatin1Char('\n')));
      i = stop;
    } else if (c == QLatin1Char('"')) {
      const QString text = Literal(code, i);
      // Adjacent literals merge into one, as the language joins them; a dropped prefix between
      // them does not stop this.
      if (!tokens.empty() && tokens.back().kind == TToken::kText) {
        tokens.back().text += text;
      } else {
        tokens.push_back({TToken::kText, text, line});
      }
    } else if (c == QLatin1Char('\'')) {
      for (++i; i < code.size() && code[i] != QLatin1Char('\''); ++i)
        if (code[i] == QLatin1Char('\\')) ++i;
      ++i;
      // A character literal becomes a fixed mark, so its contents are never read as text or
      // brackets.
      tokens.push_back({TToken::kMark, QStringLiteral("'c'"), line});
    } else if (NameChar(c)) {
      qsizetype end = i;
      while (end < code.size() && NameChar(code[end])) ++end;
      const QString name = code.mid(i, end - i);
      i = end;
      // A literal's prefix (u"", u8"", L"") belongs to the literal.
      if (i < code.size() && code[i] == QLatin1Char('"') &&
          (name == QLatin1String("u") || name == QLatin1String("u8") || name == QLatin1String("U") ||
           name == QLatin1String("L")))
        continue;
      tokens.push_back({TToken::kName, name, line});
    } else if (kTwoCharMarks.contains(code.mid(i, 2))) {
      tokens.push_back({TToken::kMark, code.mid(i, 2), line});
      i += 2;
    } else {
      tokens.push_back({TToken::kMark, QString(c), line});
      ++i;
    }
  }
  return tokens;
}

// The box functions must be known before the collecting starts, since Calls and TextArguments rely
// on them. Texts come file by file, each file's call arguments before its throws.
std::vector<TBoxText> BoxTexts(const std::vector<TSourceFile>& files) {
  const TBoxFunctions functions = FindBoxFunctions(files);
  TCollector collector(files);
  for (size_t f = 0; f < files.size(); ++f) {
    const auto& t = files[f].tokens;
    for (const size_t call : Calls(t, functions, 0, t.size()))
      for (const auto& [first, last] : TextArguments(files, f, call, functions)) collector.Collect(f, first, last, 0);
    for (const auto& [first, last] : Throws(t, 0, t.size())) collector.Collect(f, first, last, 0);
  }
  return collector.Texts();
}
