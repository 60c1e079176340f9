#include "tests/support/person_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>
#include <gtest/gtest.h>

void ChooseEntry(QComboBox& box, int index) {
  ASSERT_TRUE(box.isVisible() && box.isEnabled()) << box.objectName().toStdString();
  // The click on an editable box's text field would only place the caret: its
  // list opens at the arrow.
  const QPoint arrow(box.width() - 5, box.height() / 2);
  QTest::mouseClick(&box, Qt::LeftButton, {}, box.isEditable() ? arrow : box.rect().center());
  QAbstractItemView* list = box.view();
  ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); })) << box.objectName().toStdString();
  QTest::keyClick(list, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); })) << box.objectName().toStdString();
}

void PasteInto(QWidget& field, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
}

void CommitByInputMethod(QWidget& field, const QString& text) {
  QInputMethodEvent composing(text, {});
  QApplication::sendEvent(&field, &composing);
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(&field, &commit);
}

void TurnWheel(QWidget& window, QPoint at, int notches) {
  QWidget* target = window.childAt(at);
  if (!target) target = &window;
  const QPointF local = target->mapFrom(&window, QPointF(at));
  QWheelEvent wheel(local, window.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // As from the window system: the application passes it on to the widgets around
  // the one under the pointer while none takes it.
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  QApplication::sendEvent(target, &wheel);
}
