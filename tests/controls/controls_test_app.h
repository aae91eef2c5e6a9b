// The one QApplication of a controls test program, on the offscreen platform unless one is
// chosen.
#pragma once

#include "qt_test_app.h"
#include <QApplication>

inline QApplication& ControlsTestApp() {
    return QtTestApp();
}
