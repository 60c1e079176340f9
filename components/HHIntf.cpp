/*
 * Keeps a single process-wide engine state, made on first use. Engine() asks the installed loader,
 * or the desktop's when none is set, and keeps only an engine that was found. HtmlHelp forwards to
 * that engine or fails with -1. SetHelpEngineLoader swaps the loader and clears both the engine
 * and the shown flag, so the next call searches again.
 */
#include "components/HHIntf.h"

#include <QApplication>

#include "platform/help/manualhelp.h"
#include "platform/prompter.h"

namespace {

struct TEngineState {
  THelpEngineLoader loader;
  std::unique_ptr<THelpEngine> engine;
  bool reasonShown = false;
};

TEngineState& State() {
  static TEngineState state;
  return state;
}

THelpEngine* Engine() {
  TEngineState& state = State();
  // A null result leaves engine empty, so the next call tries to load again.
  if (!state.engine) state.engine = state.loader ? state.loader() : LoadProgramHelpEngine();
  return state.engine.get();
}

}  // namespace

int HtmlHelp(QWidget* window, const QString& file, unsigned command, THHData& data) {
  if (THelpEngine* engine = Engine()) return engine->HtmlHelpA(window, file, command, data);
  if (command == HH_CLOSE_ALL || command == HH_GET_WIN_TYPE || command == HH_SET_WIN_TYPE) return -1;
  QApplication::beep();
  if (!State().reasonShown) {
    State().reasonShown = true;
    Prompter().MessageDlg(QString::fromLatin1(kNoHelpEngineMessage), TMsgDlgType::mtError, mbOK);
  }
  return -1;
}

void SetHelpEngineLoader(THelpEngineLoader loader) {
  TEngineState& state = State();
  state.loader = std::move(loader);
  state.engine.reset();
  state.reasonShown = false;
}
