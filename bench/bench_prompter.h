#pragma once
// The prompter of a benchmark that drives a real window: the connection dialog is
// answered with a TCP far end on 127.0.0.1, and every box with OK.
#include <QString>

#include "dialogs/comdialog.h"
#include "platform/prompter.h"

class TBenchPrompter final : public TPrompter {
 public:
  explicit TBenchPrompter(int port) : port_(port) { SetPrompter(this); }
  ~TBenchPrompter() override { SetPrompter(nullptr); }
  int MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons) override { return mrOk; }
  void ShowMessage(const QString&) override {}
  QString OpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  bool PrintDialog(QWidget*, QPrinter&) override { return false; }
  int ExecDialog(QDialog& dialog) override {
    if (auto* com = dynamic_cast<TFrmComDialog*>(&dialog)) {
      com->SetTcp(true);
      com->SetHostName(QStringLiteral("127.0.0.1"));
      com->SetTcpPort(port_);
    }
    return mrOk;
  }

 private:
  int port_;
};
