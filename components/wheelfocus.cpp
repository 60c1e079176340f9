#include "components/wheelfocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QWheelEvent>

namespace {

bool TakesWheel(const QObject* o) {
  return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
         qobject_cast<const QTabBar*>(o);
}

// The wheel would otherwise give such a control the focus on its way to it.
void KeepWheelFromFocusing(QWidget* w) {
  if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

TWheelNeedsFocus::TWheelNeedsFocus(QObject* parent) : QObject(parent) {
  for (QWidget* w : QApplication::allWidgets())
    if (TakesWheel(w)) KeepWheelFromFocusing(w);
  qApp->installEventFilter(this);
}

bool TWheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
  if (!TakesWheel(watched)) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::Polish) {
    KeepWheelFromFocusing(w);
  } else if (event->type() == QEvent::Wheel && !w->hasFocus()) {
    // Ignored, the wheel goes on to the widgets around the control.
    event->ignore();
    return true;
  }
  return false;
}
