#include "platform/openfiledialog.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// "vis" of "Indicator Settings (*.vis);;All Files (*)".
QString FirstSuffix(const QString& filter) {
  static const QRegularExpression pattern(QStringLiteral(R"(\(\*\.(\w+))"));
  return pattern.match(filter).captured(1);
}

}  // namespace

TOpenFileDialog::TOpenFileDialog(QWidget* parent, const QString& caption, const QString& filter)
    : QFileDialog(parent, caption, QString(), filter), suffix_(FirstSuffix(filter)) {
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  setDefaultSuffix(suffix_);
}

void TOpenFileDialog::accept() {
  // The names as typed: the dialog adds its suffix to each name that has none.
  setDefaultSuffix(QString());
  const QStringList typed = selectedFiles();
  const bool existAsTyped = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](const QString& f) {
    return QFileInfo(f).isFile();
  });
  if (!existAsTyped) setDefaultSuffix(suffix_);
  QFileDialog::accept();
}
