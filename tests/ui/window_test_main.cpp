// Test entry for the main window's tests: a QApplication on a real display (the test script
// runs them under Xvfb, 1920 x 1080, with Mesa's OpenGL).

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <cstdlib>

#include "tests/support/exit.h"
#include "tests/support/window_test_env.h"
#include "ui/main/window_process.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The desktop's language the window follows: Japanese, the texts most tests compare, unless
    // TAVRILO_TEST_LANG names another locale (the language tests run under several).
    const char* lang = std::getenv("TAVRILO_TEST_LANG");
    setenv("LANG", lang != nullptr ? lang : "ja_JP.UTF-8", 1);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        unsetenv(name);
    }
    // Listing the tests (CTest's discovery) needs no display; running them does.
    tavrilo::test::PrepareWindowTestEnvironment();
    tavrilo::PrepareWindowProcess();
    QApplication app(argc, argv);
    tavrilo::test::EndWithoutTeardown(RUN_ALL_TESTS());
}
