#include "platform/openfiledialog.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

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
  // While a name is typed, the dialog selects in its list the file of that name
  // with the suffix added, and a file selected in the list wins over the name
  // typed: a name that exists as typed is selected itself, without the suffix.
  const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString text = edit ? edit->text() : QString();
  const QFileInfo typed(directory().filePath(text));
  const bool existsAsTyped = !text.isEmpty() && typed.isFile();
  setDefaultSuffix(existsAsTyped ? QString() : suffix_);
  if (existsAsTyped) selectFile(typed.absoluteFilePath());
  QFileDialog::accept();
}
