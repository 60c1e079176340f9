#pragma once
// A viewer program from start to end: the settings store first, then the main
// window and the reusable dialogs, then the event loop until the main window closes.
// desktopEntry names the program's menu entry (its .desktop file without the
// extension), which the desktop matches to the running windows.
#include <memory>

#include "mainwindow/window/viewervariant.h"

class QWidget;
class TTerminationSignals;

int RunViewer(int argc, char* argv[], const TViewerVariant& variant, const char* desktopEntry);

// While the result lives, a request from the system to end the program (SIGTERM,
// SIGHUP, SIGINT) ends it as its Exit does: the main window closes, with its link, its
// port's lock file and its log, and every event loop returns, a modal dialog's too.
std::unique_ptr<TTerminationSignals> EndOnTerminationSignals(QWidget& mainWindow);
