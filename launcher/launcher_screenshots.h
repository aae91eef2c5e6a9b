// Pictures of the launcher for looking at it without clicking through it: <dir>/launcher_102.png
// (resting), launcher_102_dvd/_vcd/_svcd.png (the mouse over each burner button, its picture
// shown) and launcher_100.png (About).
#pragma once

#include <QString>

class CLauncherDlg;

// Returns the number of pictures that could not be saved.
int TakeLauncherScreenshots(CLauncherDlg& dlg, const QString& dir);
