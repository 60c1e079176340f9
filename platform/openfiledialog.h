#pragma once
// The dialog that picks an existing file to open. A name typed without a suffix
// gets the first filter's suffix, unless a file of that very name exists: that
// file is opened as typed.
#include <QFileDialog>

class TOpenFileDialog final : public QFileDialog {
 public:
  // filter as Qt writes it ("Text (*.txt);;All Files (*)").
  TOpenFileDialog(QWidget* parent, const QString& caption, const QString& filter);

  void accept() override;

 private:
  QString suffix_;
};
