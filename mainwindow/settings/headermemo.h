#pragma once
// The print header box: six lines that travel as text settings, so it takes only
// what such a line can carry, however it comes (typed, pasted, dropped, composed
// by dead keys or an input method), and Tab moves on to the next field instead of
// typing a tab. Shift+Enter starts a new line as Enter does: a line in the box is
// always a header line.
#include <QPlainTextEdit>
#include <QStringList>

class THeaderMemo final : public QPlainTextEdit {
 public:
  explicit THeaderMemo(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

// The lines of a header box as it counts them, each character as it shows (a
// no-break space stays one).
QStringList HeaderLines(const QPlainTextEdit& memo);
