/*
 * Routes the help bridge's commands: a file part naming a folder is the HTML manual, shown in one
 * THelpWindow made on the first topic, and every other command goes on to desktop_. FilePart
 * splits the file text, HtmlHelpA picks the route, and ShowTopic turns a topic into a page URL.
 * The window is deleted on close-all and when the engine goes.
 */
#include "platform/help/manualhelp.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include "platform/prompter.h"

namespace {

// "path[::/topic][>window]": the path and the topic.
QString FilePart(const QString& file, QString* topic = nullptr) {
  // Everything from the first '>' on is the window type; e.g. "W830_830.chm::/setup.html#net>main"
  // gives the path W830_830.chm and the topic /setup.html#net.
  QString path = file.section(QLatin1Char('>'), 0, 0);
  if (const qsizetype at = path.indexOf(QLatin1String("::")); at >= 0) {
    if (topic) *topic = path.mid(at + 2);
    path.truncate(at);
  }
  return path;
}

}  // namespace

TManualHelpEngine::~TManualHelpEngine() {
  // Freed at program end, perhaps after the application: its windows are gone then.
  if (QCoreApplication::instance()) CloseWindow();
}

int TManualHelpEngine::HtmlHelpA(QWidget* caller, const QString& file, unsigned command, THHData& data) {
  QString topic;
  const QString folder = FilePart(file, &topic);
  const bool manual = !folder.isEmpty() && QFileInfo(folder).isDir();
  const bool request = command == HH_DISPLAY_TOPIC || command == HH_HELP_CONTEXT || command == HH_DISPLAY_TOC ||
                       command == HH_DISPLAY_INDEX || command == HH_DISPLAY_SEARCH || command == HH_ALINK_LOOKUP;
  // A request for a missing file, or for a real file when LoadDesktopHelpEngine fails, is refused
  // here with a message, so desktop_ never sees it.
  if (request && !manual && (!QFileInfo::exists(folder) || !LoadDesktopHelpEngine())) {
    const QString text = QFileInfo::exists(folder)
                             ? QStringLiteral("The help file %1 cannot be opened: no help viewer for \".chm\" help "
                                              "files is installed.")
                             : QStringLiteral("The help file %1 cannot be found.");
    Prompter().MessageDlg(text.arg(folder), TMsgDlgType::mtError, mbOK);
    return 0;
  }
  switch (command) {
    case HH_DISPLAY_TOPIC:
      if (!manual) break;
      // A text in data names the topic and replaces any topic in the file part; a number leaves
      // that one in force.
      if (const auto* path = std::get_if<QString>(&data)) topic = *path;
      return ShowTopic(folder, topic);
    case HH_HELP_CONTEXT:
    case HH_DISPLAY_TOC:
    case HH_DISPLAY_INDEX:
    case HH_DISPLAY_SEARCH:
    case HH_ALINK_LOOKUP:
      if (!manual) break;
      return ShowTopic(folder, topic);
    // The manual has no window types, so both report the file as lacking them.
    case HH_GET_WIN_TYPE:
    case HH_SET_WIN_TYPE:
      return -1;
    case HH_CLOSE_ALL:
      // Goes on to desktop_ after this, which closes its pop-ups.
      CloseWindow();
      break;
    default:
      break;
  }
  return desktop_.HtmlHelpA(caller, file, command, data);
}

int TManualHelpEngine::ShowTopic(const QString& folder, QString topic) {
  while (topic.startsWith(QLatin1Char('/'))) topic.remove(0, 1);
  if (topic.isEmpty()) topic = QLatin1String(kHelpContentsPage);
  const QString fragment = topic.section(QLatin1Char('#'), 1);
  const QString path = folder + QLatin1Char('/') + topic.section(QLatin1Char('#'), 0, 0);
  if (!QFileInfo(path).isFile()) {
    Prompter().MessageDlg(QStringLiteral("The help page %1 cannot be found.").arg(path), TMsgDlgType::mtError, mbOK);
    return 0;
  }
  QUrl page = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  if (!fragment.isEmpty()) page.setFragment(fragment);
  // The help window has no parent: asked for from a dialog, it stays when the
  // dialog closes (it keeps itself usable while the dialog is open).
  if (!window_) window_ = new THelpWindow;
  window_->ShowPage(page, QUrl::fromLocalFile(QFileInfo(folder + QLatin1Char('/') + QLatin1String(kHelpContentsPage))
                                                  .absoluteFilePath()));
  return 1;
}

void TManualHelpEngine::CloseWindow() { delete window_.data(); }

std::unique_ptr<THelpEngine> LoadProgramHelpEngine() { return std::make_unique<TManualHelpEngine>(); }
