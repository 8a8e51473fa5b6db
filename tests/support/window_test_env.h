#pragma once
// What a test program that shows the main window sets before its QApplication: without a
// display (CTest listing the tests) Qt's offscreen platform, and as root the map's web view
// without its sandbox.

#include <unistd.h>

#include <cstdlib>

namespace tavrilo::test {

inline void PrepareWindowTestEnvironment() {
    if (std::getenv("DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
}

}  // namespace tavrilo::test
