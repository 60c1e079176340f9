/*
 * Gives the programs a prompter built on QMessageBox, QFileDialog and QPrintDialog, and lets
 * another one be installed in its place. Each message type maps to an icon and a caption. One
 * table maps each button bit both to the Qt button added and back to the modal result returned.
 * Every message box runs through Exec, which records it while it is shown, so CloseOpenMessages
 * can reject the boxes still open.
 */
#include "platform/prompter.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QPointer>
#include <utility>
#include <vector>

#include "platform/apphelp.h"
#include "platform/openfiledialog.h"

namespace {

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
  }
  // mtCustom gets no icon.
  return QMessageBox::NoIcon;
}

QString CaptionOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom: break;
  }
  // A custom message is captioned with the program's display name.
  return QApplication::applicationDisplayName();
}

struct ButtonMap {
  TMsgDlgBtn ours;
  QMessageBox::StandardButton qt;
  TModalResult result;
};

// The first entry whose Qt button equals the one pressed gives the result, so each Qt button
// appears once.
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},         {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},            {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},   {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

}  // namespace

QString DesktopFileFilter(const QString& filter) {
  // Only a whole "*.*" is replaced, with an opening parenthesis, blank or semicolon before it and
  // a closing parenthesis, blank or semicolon after it: "All Files (*.*)" becomes "All Files (*)",
  // while "*.*x" stays as it is.
  static const QRegularExpression everyFile(QStringLiteral(R"((?<=[( ;])\*\.\*(?=[) ;]))"));
  return QString(filter).replace(everyFile, QStringLiteral("*"));
}

namespace {

class TWidgetPrompter final : public TPrompter {
 public:
  int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override {
    // The box is parented to the active window when there is one.
    QMessageBox box(IconOf(type), CaptionOf(type), text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setProperty(kHelpContextProperty, kMessagesHelpContext);
    for (const auto& b : kButtons)
      if (buttons & b.ours) box.addButton(b.qt);
    // With no button asked for, the box still gets OK so that it can be closed.
    if (buttons == 0) box.addButton(QMessageBox::Ok);
    const auto pressed = static_cast<QMessageBox::StandardButton>(Exec(box));
    for (const auto& b : kButtons)
      if (b.qt == pressed) return b.result;
    // Any result that matches no table entry counts as Cancel.
    return mrCancel;
  }

  void ShowMessage(const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setProperty(kHelpContextProperty, kMessagesHelpContext);
    Exec(box);
  }

  QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) override {
    TOpenFileDialog dialog(parent, caption, DesktopFileFilter(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
  }

  QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& defaultSuffix) override {
    QFileDialog dialog(parent, caption, QString(), DesktopFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
  }

  bool PrintDialog(QWidget* parent, QPrinter& printer) override {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }

  int ExecDialog(QDialog& dialog) override { return dialog.exec(); }

  void CloseOpenMessages() override {
    // Entries are QPointers, so a box already destroyed reads as null and is skipped.
    for (const QPointer<QMessageBox>& box : open_)
      if (box) box->reject();
  }

 private:
  int Exec(QMessageBox& box) {
    open_.emplace_back(&box);
    const int result = box.exec();
    // Erasing by value, not by position, keeps open_ right even when nested boxes finish out of
    // order; the entry goes before the box on this frame is destroyed.
    std::erase(open_, QPointer<QMessageBox>(&box));
    return result;
  }

  std::vector<QPointer<QMessageBox>> open_;
};

TPrompter* g_installed = nullptr;

}  // namespace

// The real prompter is built on the first call, not before.
TPrompter& Prompter() {
  static TWidgetPrompter real;
  return g_installed ? *g_installed : real;
}

TPrompter* SetPrompter(TPrompter* prompter) { return std::exchange(g_installed, prompter); }
