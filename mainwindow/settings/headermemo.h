#pragma once
// The print header box: six lines that travel as text settings, so it takes only
// what such a line can carry, typed or pasted, and Tab moves on to the next field
// instead of typing a tab.
#include <QPlainTextEdit>

class THeaderMemo final : public QPlainTextEdit {
 public:
  explicit THeaderMemo(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};
