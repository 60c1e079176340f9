#include "platform/titlefit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

namespace {

// The icon and the close, minimise and maximise buttons, each about as wide as the bar is high.
constexpr int kTitleBarButtons = 4;

class TTitleFit final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog && dialog->isWindow()) dialog->setMinimumWidth(std::max(dialog->minimumWidth(), TitleBarWidth(*dialog)));
    return false;
  }
};

}  // namespace

int TitleBarWidth(const QWidget& window) {
  QString title = window.windowTitle();
  // As the platform writes it: the program's name after the window's own title.
  const QString program = QGuiApplication::applicationDisplayName();
  if (!program.isEmpty() && title != program) title += QStringLiteral(" \u2014 ") + program;
  const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  const int bar = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), metrics.height());
  return metrics.horizontalAdvance(title) + kTitleBarButtons * bar;
}

void InstallTitleFit(QObject& owner) { qApp->installEventFilter(new TTitleFit(&owner)); }
