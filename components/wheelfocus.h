#pragma once
// A drop-down, spin box or tab bar takes the mouse wheel only while it has the
// focus: the wheel over one that has not scrolls the page around it, so that a
// technician scrolling a page never changes a setting on the way.
#include <QObject>

class TWheelNeedsFocus final : public QObject {
 public:
  // Watches every widget of the application for as long as it lives.
  explicit TWheelNeedsFocus(QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
