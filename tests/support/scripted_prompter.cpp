/*
 * Stands in for the program's prompter. Each question is recorded in prompts_ and matched by kind
 * against the front of the answer queue through Take, which fails the test when nothing fitting is
 * queued. A message answer may carry a callback that runs while the box counts as open.
 * CloseOpenMessages, reached from inside that callback, marks the box closed and turns its answer
 * into Cancel.
 */
#include "tests/support/scripted_prompter.h"

#include <QDialog>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {
const char* KindName(TPrompt::Kind kind) {
  switch (kind) {
    case TPrompt::Message: return "message";
    // ShowMessage prompts are named as messages in failure texts.
    case TPrompt::Show: return "message";
    case TPrompt::OpenFile: return "open file";
    case TPrompt::SaveFile: return "save file";
    case TPrompt::Print: return "print";
    case TPrompt::Dialog: return "dialog";
  }
  return "?";
}
// ShowMessage and MessageDlg take the same kind of answer.
TPrompt::Kind AnswerKindOf(TPrompt::Kind kind) { return kind == TPrompt::Show ? TPrompt::Message : kind; }
}  // namespace

TScriptedPrompter::TScriptedPrompter() : previous_(SetPrompter(this)) {}
TScriptedPrompter::~TScriptedPrompter() { SetPrompter(previous_); }

void TScriptedPrompter::AnswerMessage(int result) { answers_.push_back({TPrompt::Message, result, {}, {}}); }
void TScriptedPrompter::AnswerFile(const QString& path) { answers_.push_back({TPrompt::OpenFile, mrOk, path, {}}); }
void TScriptedPrompter::AnswerPrint(bool print) {
  answers_.push_back({TPrompt::Print, print ? mrOk : mrCancel, {}, {}});
}
void TScriptedPrompter::AnswerPrintToPdf(const QString& path) { answers_.push_back({TPrompt::Print, mrOk, path, {}}); }
void TScriptedPrompter::AnswerDialog(std::function<int(QDialog&)> handler) {
  answers_.push_back({TPrompt::Dialog, mrCancel, {}, std::move(handler)});
}
void TScriptedPrompter::AnswerMessageWhileOpen(std::function<void()> whileOpen, int result) {
  answers_.push_back({TPrompt::Message, result, {}, {}, std::move(whileOpen)});
}

// Without a callback, the scripted result is returned at once. The OpenMessage lives on this stack
// frame only while whileOpen runs, so open_ never holds it longer; nested boxes stack up in open_.
int TScriptedPrompter::Answered(const QString& text, const Answer& answer) {
  if (!answer.whileOpen) return answer.result;
  OpenMessage open{text};
  open_.push_back(&open);
  answer.whileOpen();
  open_.pop_back();
  return open.closed ? static_cast<int>(mrCancel) : answer.result;
}

// Closes every box open now, the outer ones included. A box already closed is not recorded in
// closed_ a second time.
void TScriptedPrompter::CloseOpenMessages() {
  for (OpenMessage* open : open_) {
    if (open->closed) continue;
    open->closed = true;
    closed_.push_back(open->text);
  }
}

std::vector<QString> TScriptedPrompter::Messages() const {
  std::vector<QString> out;
  for (const auto& p : prompts_)
    if (p.kind == TPrompt::Message || p.kind == TPrompt::Show) out.push_back(p.text);
  return out;
}

// The prompt is recorded before matching, so even an unexpected one shows in Prompts(). Only the
// front answer is tried: an answer of the wrong kind stays queued, and this prompt fails.
bool TScriptedPrompter::Take(TPrompt::Kind kind, const TPrompt& prompt, Answer& answer) {
  prompts_.push_back(prompt);
  const TPrompt::Kind want = AnswerKindOf(kind);
  const bool fileKind = want == TPrompt::OpenFile || want == TPrompt::SaveFile;
  if (!answers_.empty()) {
    const TPrompt::Kind have = answers_.front().kind;
    // Save dialogs also take an AnswerFile answer, which is queued as OpenFile.
    if (have == want || (fileKind && have == TPrompt::OpenFile)) {
      answer = std::move(answers_.front());
      answers_.pop_front();
      return true;
    }
  }
  ADD_FAILURE() << "unexpected " << KindName(kind) << " prompt: " << prompt.text.toStdString();
  return false;
}

int TScriptedPrompter::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  Answer a;
  return Take(TPrompt::Message, {TPrompt::Message, text, type, buttons}, a) ? Answered(text, a) : mrCancel;
}

void TScriptedPrompter::ShowMessage(const QString& text) {
  Answer a;
  if (Take(TPrompt::Show, {TPrompt::Show, text, TMsgDlgType::mtCustom, mbOK}, a)) Answered(text, a);
}

QString TScriptedPrompter::OpenFileName(QWidget*, const QString& caption, const QString& filter) {
  Answer a;
  const TPrompt prompt{TPrompt::OpenFile, caption, TMsgDlgType::mtCustom, 0, filter};
  return Take(TPrompt::OpenFile, prompt, a) ? a.path : QString();
}

QString TScriptedPrompter::SaveFileName(QWidget*, const QString& caption, const QString& filter,
                                       const QString& defaultSuffix) {
  Answer a;
  const TPrompt prompt{TPrompt::SaveFile, caption, TMsgDlgType::mtCustom, 0, filter, defaultSuffix};
  return Take(TPrompt::SaveFile, prompt, a) ? a.path : QString();
}

bool TScriptedPrompter::PrintDialog(QWidget*, QPrinter& printer) {
  Answer a;
  // A failed match or a cancelled print leaves the printer untouched.
  if (!Take(TPrompt::Print, {TPrompt::Print, {}}, a) || a.result != mrOk) return false;
  if (!a.path.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(a.path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  }
  return true;
}

int TScriptedPrompter::ExecDialog(QDialog& dialog) {
  Answer a;
  // On a failed match, Cancel is returned without the handler being run.
  if (!Take(TPrompt::Dialog, {TPrompt::Dialog, dialog.objectName()}, a)) return mrCancel;
  return a.dialog(dialog);
}
