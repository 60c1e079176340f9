// The technician's manual quotes the programs' own texts: every message its
// messages topic lists (a <dt> of <b> texts) and every text a page quotes in
// double quotes is found in the programs' sources, so the manual cannot drift
// from what the programs show. A part a text marks as varying (<i>file</i>, a
// number, a name; an empty <i></i> where the program joins two of its texts) may
// read anything; the fixed parts around it are looked for, each on its own. The
// manual is read as the build fills it for each program, its comments left out.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The folders of the programs' own code.
constexpr const char* kSourceFolders[] = {"platform", "protocol", "serial", "link",      "components",
                                          "mimic",    "discovery", "dialogs", "mainwindow"};

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Unescaped(QString html) {
  return html.replace(QLatin1String("&lt;"), QLatin1String("<"))
      .replace(QLatin1String("&gt;"), QLatin1String(">"))
      .replace(QLatin1String("&quot;"), QLatin1String("\""))
      .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// The sources as one text, with a literal split over lines joined up and its
// escaped quotes and backslashes as the program shows them.
QString ProgramSources() {
  static const QRegularExpression splitLiteral(QStringLiteral("\"\\s*\\n\\s*\""));
  QString all;
  const QDir root(qEnvironmentVariable("VIEWER_SOURCE_DIR"));
  for (const char* folder : kSourceFolders) {
    QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h"),
                                                          QStringLiteral("*.ui")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString text = ReadText(path);
      all += path.endsWith(QLatin1String(".ui")) ? Unescaped(text) : text;
      all += QLatin1Char('\n');
    }
  }
  return all.replace(splitLiteral, QString())
      .replace(QLatin1String("\\\""), QLatin1String("\""))
      .replace(QLatin1String("\\\\"), QLatin1String("\\"));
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

// The fixed parts of a quoted text that the sources lack.
QStringList Missing(const QString& quoted, const QString& sources) {
  static const QRegularExpression varying(QStringLiteral("<i>.*?</i>"));
  QStringList missing;
  for (const QString& part : quoted.split(varying)) {
    const QString fixed = Unescaped(part);
    if (!fixed.trimmed().isEmpty() && !sources.contains(fixed)) missing << fixed;
  }
  return missing;
}

TEST(Manual, EveryTextItQuotesIsOneTheProgramShows) {
  const QString sources = ProgramSources();
  ASSERT_TRUE(sources.contains(QLatin1String("Instrument Not Responding")));
  for (const char* program : {"W830_830", "W840Viewer"}) {
    SCOPED_TRACE(program);
    const QDir manual(qEnvironmentVariable("VIEWER_BIN_DIR") + QStringLiteral("/help/") + QLatin1String(program) +
                      QStringLiteral(".chm"));
    ASSERT_TRUE(manual.exists(QStringLiteral("messages.html"))) << manual.path().toStdString();
    EXPECT_FALSE(QuotedTexts(QString(), ReadText(manual.filePath(QStringLiteral("messages.html")))).empty());
    for (const QString& name : manual.entryList({QStringLiteral("*.html")}, QDir::Files)) {
      for (const TQuoted& quoted : QuotedTexts(name, ReadText(manual.filePath(name)))) {
        const QStringList missing = Missing(quoted.text, sources);
        EXPECT_TRUE(missing.isEmpty()) << quoted.page.toStdString() << " quotes \"" << quoted.text.toStdString()
                                       << "\", which the programs never show: no \""
                                       << missing.join(QStringLiteral("\", \"")).toStdString() << "\" in the sources";
      }
    }
  }
}

// What the reading takes as quoted and as varying, on a small page.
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
  EXPECT_EQ(Missing(texts[0], QStringLiteral("\"Log file %1 cannot be opened (%2)\"")), QStringList());
  EXPECT_EQ(Missing(texts[2], QStringLiteral("Yes & %1 mor")), QStringList{QStringLiteral(" more")});
}

}  // namespace
