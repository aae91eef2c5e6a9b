// Pictures of windows, for looking at the programs without clicking through them.
#pragma once

#include <QString>

class QWidget;

namespace controls {

// Runs the event loop for about ms milliseconds, so that shown windows get painted.
void SettleEvents(int ms);

// Lets the window paint and saves it as PNG; false when the file cannot be written.
bool SaveWindowPicture(QWidget& window, const QString& path);

} // namespace controls
