#pragma once
// A viewer program from start to end: the settings store first, then the main
// window and the reusable dialogs, then the event loop until the main window closes.
// desktopEntry names the program's menu entry (its .desktop file without the
// extension), which the desktop matches to the running windows.
#include "mainwindow/window/viewervariant.h"

int RunViewer(int argc, char* argv[], const TViewerVariant& variant, const char* desktopEntry);
