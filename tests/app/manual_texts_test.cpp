// The technician's manual and the programs agree, both ways.
//
// Every text the manual quotes (a message of its messages topic, a <dt> of <b>
// texts; a text a page puts in double quotes) is one the program can show: it is
// in the program's own file. The build links the programs keeping only the code
// their start can reach (viewer_live_code_only), so a text that only unused
// code, a comment, a test or a tool holds is not there. A part a quote marks as
// varying (<i>file</i>, a number; an empty <i></i> where the program joins two of
// its texts) may read anything; the fixed parts around it are looked for, each on
// its own.
//
// Every text that reaches a message box (code_texts.h), where a program holds it,
// is in that program's messages topic. The manual is read as the build fills it
// for each program, its comments left out.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

#include "tests/app/code_texts.h"

namespace {

constexpr const char* kPrograms[] = {"W830_830", "W840Viewer"};

// The folders of the programs' own code.
constexpr const char* kSourceFolders[] = {"platform", "protocol", "serial",  "link",      "components", "mimic",
                                          "discovery", "dialogs",  "mainwindow", "app"};

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ReadText(const QString& path) { return QString::fromUtf8(ReadBytes(path)); }

QString Unescaped(QString html) {
  return html.replace(QLatin1String("&lt;"), QLatin1String("<"))
      .replace(QLatin1String("&gt;"), QLatin1String(">"))
      .replace(QLatin1String("&quot;"), QLatin1String("\""))
      .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

QString ManualPage(const char* program, const QString& page) {
  return ReadText(qEnvironmentVariable("VIEWER_BIN_DIR") + QStringLiteral("/help/") + QLatin1String(program) +
                  QStringLiteral(".chm/") + page);
}

// The program's file, where each text is held as UTF-8, Latin-1 or UTF-16.
struct TProgram {
  const char* name;
  QByteArray file;

  bool Holds(const QString& text) const {
    if (file.contains(text.toUtf8())) return true;
    if (file.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2))) return true;
    const QByteArray latin1 = text.toLatin1();
    return QString::fromLatin1(latin1) == text && file.contains(latin1);
  }
};

std::vector<TProgram> Programs() {
  std::vector<TProgram> programs;
  for (const char* name : kPrograms)
    programs.push_back({name, ReadBytes(qEnvironmentVariable("VIEWER_BIN_DIR") + QLatin1Char('/') + QLatin1String(name))});
  return programs;
}

std::vector<TSourceFile> ProgramSources() {
  std::vector<TSourceFile> files;
  const QDir root(qEnvironmentVariable("VIEWER_SOURCE_DIR"));
  for (const char* folder : kSourceFolders) {
    QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      files.push_back({root.relativeFilePath(path), Tokens(ReadText(path))});
    }
  }
  return files;
}

// Where the code holds a text, for a failure that must say it: "path:line", ...
QStringList PlacesInCode(const std::vector<TSourceFile>& files, const QString& text) {
  QStringList places;
  for (const TSourceFile& file : files)
    for (const TToken& token : file.tokens)
      if (token.kind == TToken::kText && token.text.contains(text))
        places << file.path + QLatin1Char(':') + QString::number(token.line);
  return places;
}

struct TQuoted {
  QString page;
  QString text;  // as the page writes it, its varying parts in <i>
};

// The messages of the <dt> entries, and the texts in double quotes elsewhere.
std::vector<TQuoted> QuotedTexts(const QString& name, const QString& html) {
  static const QRegularExpression entry(QStringLiteral("<dt>(.*?)</dt>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tagButItalics(QStringLiteral("<(?!/?i>)[^>]*>"));
  static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
  static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
  const QString page = QString(html).replace(comment, QString());
  std::vector<TQuoted> texts;
  for (const auto& dt : entry.globalMatch(page))
    for (const auto& b : bold.globalMatch(dt.captured(1))) texts.push_back({name, b.captured(1)});
  QString prose = page;
  prose.replace(entry, QString()).replace(tagButItalics, QString());
  for (const auto& q : quoted.globalMatch(prose)) texts.push_back({name, q.captured(1)});
  return texts;
}

// The fixed parts of a quoted text, as the program shows them.
QStringList FixedParts(const QString& quoted) {
  static const QRegularExpression varying(QStringLiteral("<i>.*?</i>|<br>"));
  QStringList parts;
  for (const QString& part : quoted.split(varying))
    if (!part.trimmed().isEmpty()) parts << Unescaped(part);
  return parts;
}

// The messages of a messages topic, each with its varying parts as one mark.
QStringList TopicMessages(const QString& html) {
  static const QRegularExpression varying(QStringLiteral("<i>.*?</i>"));
  QStringList messages;
  for (const TQuoted& quoted : QuotedTexts(QString(), html))
    messages << Unescaped(QString(quoted.text).replace(varying, QStringLiteral("\x01")));
  return messages;
}

// The fixed parts of a box text that a person reads: between its %1, %2, ...
// and its line breaks, those with a letter in them. A text of no words apart (a
// file name, a command, a word of a trace) is none a person reads in a box.
QStringList ReadParts(const QString& text) {
  static const QRegularExpression cut(QStringLiteral("%L?\\d+|\\r?\\n"));
  QStringList parts;
  if (!text.trimmed().contains(QLatin1Char(' '))) return parts;
  for (const QString& part : text.split(cut))
    if (std::any_of(part.begin(), part.end(), [](QChar c) { return c.isLetter(); })) parts << part;
  return parts;
}

// Whether one message of the topic holds every part a person reads of the text.
bool TopicHolds(const QStringList& messages, const QString& text) {
  const QStringList parts = ReadParts(text);
  return parts.isEmpty() || std::any_of(messages.begin(), messages.end(), [&](const QString& message) {
           return std::all_of(parts.begin(), parts.end(), [&](const QString& p) { return message.contains(p); });
         });
}

TEST(Manual, EveryTextItQuotesIsOneTheProgramShows) {
  const std::vector<TSourceFile> sources = ProgramSources();
  for (const TProgram& program : Programs()) {
    SCOPED_TRACE(program.name);
    ASSERT_TRUE(program.Holds(QStringLiteral("Instrument Not Responding"))) << "no program file";
    const QDir manual(qEnvironmentVariable("VIEWER_BIN_DIR") + QStringLiteral("/help/") +
                      QLatin1String(program.name) + QStringLiteral(".chm"));
    ASSERT_TRUE(manual.exists(QStringLiteral("messages.html"))) << manual.path().toStdString();
    for (const QString& name : manual.entryList({QStringLiteral("*.html")}, QDir::Files)) {
      for (const TQuoted& quoted : QuotedTexts(name, ReadText(manual.filePath(name)))) {
        for (const QString& part : FixedParts(quoted.text)) {
          if (program.Holds(part)) continue;
          const QStringList places = PlacesInCode(sources, part);
          ADD_FAILURE() << name.toStdString() << " quotes \"" << quoted.text.toStdString() << "\", which "
                        << program.name << " never shows: its file holds no \"" << part.toStdString() << "\""
                        << (places.isEmpty() ? std::string(" and neither does its code")
                                             : ", only code it never runs: " + places.join(QStringLiteral(", ")).toStdString());
        }
      }
    }
  }
}

TEST(Manual, EveryMessageBoxTextIsInTheMessagesTopic) {
  const std::vector<TBoxText> texts = BoxTexts(ProgramSources());
  ASSERT_GT(texts.size(), 50u);
  std::map<QString, QStringList> places;
  for (const TBoxText& text : texts) places[text.text] << text.where;
  for (const TProgram& program : Programs()) {
    const QStringList messages = TopicMessages(ManualPage(program.name, QStringLiteral("messages.html")));
    ASSERT_FALSE(messages.isEmpty()) << program.name << " has no messages topic";
    for (const auto& [text, where] : places) {
      // Only a text the program holds can reach its boxes; the rest is code it never runs.
      const QStringList parts = ReadParts(text);
      if (!std::all_of(parts.begin(), parts.end(), [&](const QString& p) { return program.Holds(p); })) continue;
      EXPECT_TRUE(TopicHolds(messages, text))
          << program.name << " can show \"" << text.toStdString() << "\" in a message box (from "
          << where.join(QStringLiteral(", ")).toStdString() << "), but no <b> of its messages topic "
          << "(app/help/common/messages.html) holds \"" << parts.join(QStringLiteral("\", \"")).toStdString()
          << "\"; %1, %2 are the varying parts, <i>...</i> in the topic";
    }
  }
}

// What the reading of a page takes as quoted and as varying, on a small page.
TEST(Manual, QuotedTextsAreTheMessagesEntriesAndTheTextsInQuotes) {
  const QString page = QStringLiteral(
      "<!-- a <dt><b>comment</b></dt> and \"its quotes\" -->"
      "<dl><dt><b>Log file <i>file</i> cannot be opened</b>, <b>No \"linear\" point</b></dt>"
      "<dd>Say \"Yes &amp; <i>n</i> more\" in <a href=\"x.html\">x</a>.</dd></dl>");
  std::vector<QString> texts;
  for (const TQuoted& q : QuotedTexts(QString(), page)) texts.push_back(q.text);
  EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("Log file <i>file</i> cannot be opened"),
                                         QStringLiteral("No \"linear\" point"),
                                         QStringLiteral("Yes &amp; <i>n</i> more")}));
  EXPECT_EQ(FixedParts(texts[2]), (QStringList{QStringLiteral("Yes & "), QStringLiteral(" more")}));
  const QStringList messages = TopicMessages(page);
  EXPECT_TRUE(TopicHolds(messages, QStringLiteral("Log file %1 cannot be opened")));
  EXPECT_TRUE(TopicHolds(messages, QStringLiteral("%1: %2")));
  EXPECT_FALSE(TopicHolds(messages, QStringLiteral("Log file %1 cannot be closed")));
}

// Which texts of a piece of code reach a message box, and from where.
TEST(Manual, TheTextsThatReachAMessageBox) {
  struct TCase {
    const char* what;
    const char* code;
    std::vector<const char*> texts;
  };
  const TCase cases[] = {
      {"a literal at a box, not one in a comment",
       "// Prompter().ShowMessage(QStringLiteral(\"Old\"));\n"
       "void F() {\n  Prompter().MessageDlg(QStringLiteral(\"Lost \\\"%1\\\"\")\n  .arg(x), TMsgDlgType::mtError, mbOK);\n}",
       {"Lost \"%1\""}},
      {"a literal handed to a function that hands its text on",
       "void THost::Warn(const QString& text) { Prompter().MessageDlg(text, TMsgDlgType::mtWarning, mbOK); }\n"
       "void F() { host_.Warn(QStringLiteral(\"Careful\")); }",
       {"Careful"}},
      {"a constant and a local variable",
       "constexpr char kLimit[] = \"Too \" \"long\";\n"
       "void F() { const QString message = QStringLiteral(\"Gone: %1\").arg(e);\n"
       "  Prompter().ShowMessage(message); Prompter().ShowMessage(QString::fromLatin1(kLimit)); }",
       {"Gone: %1", "Too long"}},
      {"what a helper returns",
       "QString Range(int a) { return QStringLiteral(\"Out (%1)\").arg(a); }\n"
       "void F() { Prompter().ShowMessage(Range(1)); }",
       {"Out (%1)"}},
      {"an exception's text, not a programming fault's",
       "void F() { if (a) throw Error(\"Busy\"); if (b) throw std::logic_error(\"Started twice\"); }",
       {"Busy"}},
      {"the field of a braced argument that reaches a box, not the others",
       "struct TTexts { const char* failed; const char* prompt; };\n"
       "void Fail(const char* message) { throw std::runtime_error(message); }\n"
       "void Ask(const TTexts& texts) { Show(texts.prompt); Fail(texts.failed); }\n"
       "void F() { Ask({\"Reading failed\", \"Enter Zero\"}); }",
       {"Reading failed"}},
      {"a message with a path, not the file dialog's caption that chose it",
       "void Save(const QString& path) { Prompter().ShowMessage(QStringLiteral(\"Cannot write %1\").arg(path)); }\n"
       "void F() { const QString path = Prompter().SaveFileName(this, QStringLiteral(\"Save as\"), f, s);\n"
       "  Save(path); }",
       {"Cannot write %1"}},
      {"no text of a control", "void F() { label->setText(QStringLiteral(\"Weight\")); }", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QString> texts;
    for (const TBoxText& t : BoxTexts({{QStringLiteral("f.cpp"), Tokens(QString::fromUtf8(c.code))}}))
      texts.push_back(t.text);
    EXPECT_EQ(texts, std::vector<QString>(c.texts.begin(), c.texts.end()));
  }
  const auto first = BoxTexts({{QStringLiteral("f.cpp"), Tokens(QString::fromUtf8(cases[0].code))}});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].where, QStringLiteral("f.cpp:3"));
}

}  // namespace
