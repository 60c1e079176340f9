#include "mainwindow/settings/headermemo.h"

#include <QKeyEvent>
#include <QMimeData>

#include "mainwindow/fields/fieldvalidators.h"

THeaderMemo::THeaderMemo(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

void THeaderMemo::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool character = !typed.isEmpty() && typed.front().unicode() >= 32 && typed.front().unicode() != 127;
  if (character && !(event->modifiers() & Qt::ControlModifier) && !TextSettingCarries(typed)) {
    ShowFieldNote(this, kTextSettingNote);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

bool THeaderMemo::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void THeaderMemo::insertFromMimeData(const QMimeData* source) {
  // A pasted line break is a new header line; the text around it must fit a line.
  QString text = source->text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  if (!TextSettingCarries(text, true)) {
    ShowFieldNote(this, kTextSettingNote);
    return;
  }
  textCursor().insertText(text);
  ensureCursorVisible();
}
