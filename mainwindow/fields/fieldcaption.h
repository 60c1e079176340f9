#pragma once
// A field named as the technician sees it: by the caption beside it and the page
// (the tab) it lies on, for a refusal that is told away from the field.
#include <QString>

class QWidget;

// The field's caption: its name for assistive technology, else the text of the label
// it is the buddy of, else its object name.
QString FieldCaption(const QWidget& field);
// The text of the innermost tab that holds the field; empty when none does.
QString FieldPage(const QWidget& field);
// why, preceded by the field's caption and page (when it has a caption).
QString RefusalNamingField(const QWidget& field, const QString& why);
