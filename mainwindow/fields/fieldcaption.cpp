/*
 * Names a field for a message shown away from it. The caption comes from the field's accessible
 * name, then from a label that has it as buddy, then from its object name. The page is the text of
 * the nearest tab that holds it.
 */
#include "mainwindow/fields/fieldcaption.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

QString FieldCaption(const QWidget& field) {
  if (!field.accessibleName().isEmpty()) return field.accessibleName();
  // Looks through every label in the field's window and removes '&' mnemonic markers from the
  // text, so "&Gateway" reads "Gateway".
  for (const QLabel* label : field.window()->findChildren<QLabel*>())
    if (label->buddy() == &field) return label->text().remove(u'&');
  return field.objectName();
}

QString FieldPage(const QWidget& field) {
  // A tab's page sits in a QStackedWidget inside the QTabWidget, so the first ancestor found that
  // way is the innermost tab.
  for (const QWidget* w = &field; w && w->parentWidget(); w = w->parentWidget()) {
    const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
    const auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs) return tabs->tabText(tabs->indexOf(const_cast<QWidget*>(w))).remove(u'&');
  }
  return QString();
}

QString RefusalNamingField(const QWidget& field, const QString& why) {
  // With no caption there is nothing to name, so why is returned as it stands.
  if (FieldCaption(field).isEmpty()) return why;
  const QString page = FieldPage(field);
  if (page.isEmpty()) return QStringLiteral("\"%1\": %2").arg(FieldCaption(field), why);
  return QStringLiteral("\"%1\" on the %2 page: %3").arg(FieldCaption(field), page, why);
}
