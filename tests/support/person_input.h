#pragma once
// Controls driven as a person drives them, for the handlers that a real pick, paste
// or wheel turn runs.
#include <QPoint>
#include <QString>

class QComboBox;
class QWidget;

// Opens the box with a click and picks entry index from its list by the keys
// (Home, Down, Return), so that the box tells its choice once, as activated.
void ChooseEntry(QComboBox& box, int index);
// Puts text on the clipboard and pastes it into the focused field with Ctrl+V.
void PasteInto(QWidget& field, const QString& text);
// What an input method (or dead keys, or Compose) sends: the text composed, then
// committed, with no key press for it.
void CommitByInputMethod(QWidget& field, const QString& text);
// One notch of the wheel away from the user (content moves up) over the point at
// of window, delivered as the window system delivers it: to the widget under the
// pointer, then on to the widgets around it while none takes it.
void TurnWheel(QWidget& window, QPoint at, int notches = -1);
