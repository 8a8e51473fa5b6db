// Test entry for the window tests: a QApplication on Qt's offscreen platform unless a display
// is there (the test script runs everything under Xvfb).

#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>

#include "texts/i18n/ui_language.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The controls show the table's Japanese, unless TAVRILO_TEST_LANG names a desktop locale
    // whose language they take (for screenshots in another language).
    const char* lang = std::getenv("TAVRILO_TEST_LANG");
    if (lang != nullptr) {
        setenv("LANG", lang, 1);
    }
    QApplication app(argc, argv);
    if (lang != nullptr) {
        tavrilo::ApplyUiLanguage("");
    }
    return RUN_ALL_TESTS();
}
