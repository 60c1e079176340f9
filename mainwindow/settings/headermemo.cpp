/*
 * Keeps the header box to text a text setting can carry, whichever way the text arrives. Key
 * presses, input-method commits and pasted or dropped mime data are each checked with
 * TextSettingCarries. A refused insertion shows kTextSettingNote instead. HeaderLines reads the
 * document back one block per line.
 */
#include "mainwindow/settings/headermemo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

#include "mainwindow/fields/fieldvalidators.h"

THeaderMemo::THeaderMemo(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

void THeaderMemo::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & Qt::ShiftModifier)) {
    // Shift+Enter would break the line inside one header line, which no line carries.
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text());
    QPlainTextEdit::keyPressEvent(&plain);
    // The acceptance is copied back, so the original event reports what the base class did with
    // the stripped copy.
    event->setAccepted(plain.isAccepted());
    return;
  }
  const QString typed = event->text();
  // Control codes below 32 and DEL (Backspace, Escape, Enter's "\r") are no character here, so
  // editing keys always reach the base class.
  const bool character = !typed.isEmpty() && typed.front().unicode() >= 32 && typed.front().unicode() != 127;
  // Ctrl chords pass on even when they carry text; a Ctrl+V paste is checked in insertFromMimeData
  // instead.
  if (character && !(event->modifiers() & Qt::ControlModifier) && !TextSettingCarries(typed)) {
    ShowFieldNote(this, kTextSettingNote);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void THeaderMemo::inputMethodEvent(QInputMethodEvent* event) {
  if (TextSettingCarries(event->commitString())) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  // The composition ends with nothing committed.
  ShowFieldNote(this, kTextSettingNote);
  // A default-built event carries neither commit nor preedit, so the base class drops the shown
  // composition without inserting anything.
  QInputMethodEvent nothing;
  QPlainTextEdit::inputMethodEvent(&nothing);
  event->accept();
}

// Only mime data with text is offered for paste or drop.
bool THeaderMemo::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void THeaderMemo::insertFromMimeData(const QMimeData* source) {
  // A pasted line break is a new header line; the text around it must fit a line.
  QString text = source->text();
  // "\r\n" is replaced before a lone '\r', so "a\r\nb" becomes "a\nb" rather than two breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  text.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
  if (!TextSettingCarries(text, true)) {
    ShowFieldNote(this, kTextSettingNote);
    return;
  }
  textCursor().insertText(text);
  ensureCursorVisible();
}

QStringList HeaderLines(const QPlainTextEdit& memo) {
  QStringList lines;
  // A document always has at least one block, so an empty box yields one empty line.
  for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) lines << block.text();
  return lines;
}
