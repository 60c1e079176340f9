#include "platform/guard.h"

#include "platform/prompter.h"
#include "platform/textencoding.h"

// Messages are built as UTF-8 from the program's texts (a path with an accent in
// it), or come as Latin-1 from the indicator's: the text rule tells them apart.
void ShowException(const std::exception& error) {
  Prompter().MessageDlg(DecodeText(error.what()), TMsgDlgType::mtError, mbOK);
}

void ShowUnknownException() {
  Prompter().MessageDlg(QStringLiteral("An unexpected error occurred."), TMsgDlgType::mtError, mbOK);
}

bool TViewerApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  Guarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}
