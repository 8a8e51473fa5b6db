// The language and speed unit a desktop gets, the settings' words for them, and the English
// translation as the program loads it from its resources.

#include "texts/i18n/ui_language.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

#include "recordings/csv_export.h"
#include "texts/ui_texts.h"

namespace tavrilo {
namespace {

TEST(UiLanguageChoice, TheDesktopDecidesUnlessTheSettingsSay) {
    // The languages are the table's and one per translation file.
    const std::vector<std::string> languages = AvailableUiLanguages();
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(languages.front(), "ja");
    EXPECT_NE(std::find(languages.begin(), languages.end(), "en"), languages.end());
    EXPECT_EQ(UiLanguageName("ja"), "日本語");
    EXPECT_EQ(UiLanguageName("en"), "English");

    EXPECT_EQ(ResolveUiLanguage("", QLocale("ja_JP")), "ja");
    // Languages without texts of their own read English.
    for (const char* name : {"en_US", "en_GB", "fr_FR", "de_DE", "zh_CN", "C"}) {
        EXPECT_EQ(ResolveUiLanguage("", QLocale(name)), "en") << name;
    }
    EXPECT_EQ(ResolveUiLanguage("en", QLocale("ja_JP")), "en");
    EXPECT_EQ(ResolveUiLanguage("ja", QLocale("en_US")), "ja");

    EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kAutomatic, QLocale("en_US")), SpeedUnit::kMph);
    EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kAutomatic, QLocale("en_GB")), SpeedUnit::kMph);
    for (const char* name : {"en_AU", "en_CA", "ja_JP", "de_DE", "cy_GB", "es_US"}) {
        EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kAutomatic, QLocale(name)), SpeedUnit::kKmh)
            << name;
    }
    EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kKmh, QLocale("en_US")), SpeedUnit::kKmh);
    EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kMph, QLocale("ja_JP")), SpeedUnit::kMph);
}

TEST(UiLanguageChoice, SettingsWordsAndAnythingElseIsAutomatic) {
    EXPECT_EQ(ParseUiLanguage("ja"), "ja");
    EXPECT_EQ(ParseUiLanguage("en"), "en");
    for (const char* other : {"", "auto", "EN", "de", "../en"}) {
        EXPECT_EQ(ParseUiLanguage(other), "") << other;
    }
    for (const SpeedUnitChoice u :
         {SpeedUnitChoice::kAutomatic, SpeedUnitChoice::kKmh, SpeedUnitChoice::kMph}) {
        EXPECT_EQ(ParseSpeedUnitChoice(SpeedUnitChoiceCode(u)), u);
    }
    EXPECT_EQ(ParseSpeedUnitChoice("km/h"), SpeedUnitChoice::kAutomatic);
}

TEST(UiLanguageChoice, EnglishComesFromTheResourcesIntoTheTable) {
    ASSERT_TRUE(ApplyUiLanguage("en"));
    EXPECT_EQ(CurrentUiLanguage(), "en");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_EQ(GetUiText(0), "Close");
    EXPECT_EQ(GetUiText(ui::kFaceName), "Noto Sans");  // the Latin face for English
    EXPECT_EQ(GetUiText(107),
              "A new version is available.\r\nClick the link below to download it.");
    EXPECT_EQ(GetUiText(0, 0), "閉じる");  // the table itself stays
    EXPECT_EQ(CsvHeaderLine(),
              "File name,Date,Start time,Length,Trigger,Recording mode,Frame rate,Data size\r\n");
    // Every text of the table has its English: other words, except where the text holds none
    // to translate ("CSV", "km/h").
    for (int slot = 0; slot < kUiTextsInUse; ++slot) {
        const std::string_view table = GetUiText(slot, 0);
        const bool ascii = std::all_of(table.begin(), table.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        EXPECT_FALSE(GetUiText(slot).empty()) << slot;
        if (!ascii) {
            EXPECT_NE(GetUiText(slot), table) << slot;
        }
    }
    ASSERT_TRUE(ApplyUiLanguage("ja"));
    // Qt's own dialogs speak the language too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QStringLiteral("キャンセル"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("開く"));
    EXPECT_FALSE(ApplyUiLanguage("xx"));  // no such translation: the texts stay
    EXPECT_EQ(CurrentUiLanguage(), "ja");
    EXPECT_EQ(GetUiText(0), "閉じる");
    EXPECT_EQ(GetUiText(ui::kFaceName), "メイリオ");
    EXPECT_EQ(
        CsvHeaderLine(),
        "ファイル名,日付,開始時刻,録画時間,録画トリガー,録画方式,フレームレート,データサイズ\r\n");
}

}  // namespace
}  // namespace tavrilo
