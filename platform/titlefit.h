#pragma once
// A window system writes a dialog's title with the program's name after it
// ("Connection Settings — Velmacor W830 Viewer") and cuts what the title bar cannot
// hold. While owner lives, every dialog shown is at least as wide as that title
// and the title bar's buttons.
#include <QString>

class QObject;
class QWidget;

// The width a window needs for its title as the window system shows it.
int TitleBarWidth(const QWidget& window);

void InstallTitleFit(QObject& owner);
