// The language and speed unit a desktop gets, the settings' words for them, and the English
// translation as the program loads it from its resources.

#include "texts/i18n/ui_language.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "recordings/csv_export.h"
#include "texts/ui_texts.h"

namespace tavrilo {
namespace {

TEST(UiLanguageChoice, TheDesktopDecidesUnlessTheSettingsSay) {
    EXPECT_EQ(ResolveUiLanguage(UiLanguage::kAutomatic, QLocale("ja_JP")), UiLanguage::kJapanese);
    for (const char* name : {"en_US", "en_GB", "fr_FR", "de_DE", "zh_CN", "C"}) {
        EXPECT_EQ(ResolveUiLanguage(UiLanguage::kAutomatic, QLocale(name)), UiLanguage::kEnglish)
            << name;
    }
    EXPECT_EQ(ResolveUiLanguage(UiLanguage::kEnglish, QLocale("ja_JP")), UiLanguage::kEnglish);
    EXPECT_EQ(ResolveUiLanguage(UiLanguage::kJapanese, QLocale("en_US")), UiLanguage::kJapanese);

    EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kAutomatic, QLocale("en_US")), SpeedUnit::kMph);
    EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kAutomatic, QLocale("en_GB")), SpeedUnit::kMph);
    for (const char* name : {"en_AU", "en_CA", "ja_JP", "de_DE", "cy_GB", "es_US"}) {
        EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kAutomatic, QLocale(name)), SpeedUnit::kKmh)
            << name;
    }
    EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kKmh, QLocale("en_US")), SpeedUnit::kKmh);
    EXPECT_EQ(ResolveSpeedUnit(SpeedUnitChoice::kMph, QLocale("ja_JP")), SpeedUnit::kMph);
}

TEST(UiLanguageChoice, SettingsWordsRoundTripAndAnythingElseIsAutomatic) {
    for (const UiLanguage l :
         {UiLanguage::kAutomatic, UiLanguage::kJapanese, UiLanguage::kEnglish}) {
        EXPECT_EQ(ParseUiLanguage(UiLanguageCode(l)), l);
    }
    for (const SpeedUnitChoice u :
         {SpeedUnitChoice::kAutomatic, SpeedUnitChoice::kKmh, SpeedUnitChoice::kMph}) {
        EXPECT_EQ(ParseSpeedUnitChoice(SpeedUnitChoiceCode(u)), u);
    }
    EXPECT_EQ(ParseUiLanguage(""), UiLanguage::kAutomatic);
    EXPECT_EQ(ParseUiLanguage("EN"), UiLanguage::kAutomatic);
    EXPECT_EQ(ParseSpeedUnitChoice("km/h"), SpeedUnitChoice::kAutomatic);
}

TEST(UiLanguageChoice, EnglishComesFromTheResourcesIntoTheTable) {
    ASSERT_TRUE(ApplyUiLanguage(UiLanguage::kEnglish));
    EXPECT_EQ(CurrentUiLanguage(), UiLanguage::kEnglish);
    EXPECT_EQ(GetUiText(0), "Close");
    EXPECT_EQ(GetUiText(ui::kFaceName), "Noto Sans");  // the Latin face for English
    EXPECT_EQ(GetUiText(107),
              "A new version is available.\r\nClick the link below to download it.");
    EXPECT_EQ(GetUiText(0, 0), "閉じる");  // the table itself stays
    EXPECT_EQ(CsvHeaderLine(),
              "File name,Date,Start time,Length,Trigger,Recording mode,Frame rate,Data size\r\n");
    // Every text of the table has its English: other words, except where the text holds none
    // to translate ("CSV", "km/h") and for the name Japanese goes by in every language.
    for (int slot = 0; slot < kUiTextsInUse; ++slot) {
        const std::string_view table = GetUiText(slot, 0);
        const bool ascii = std::all_of(table.begin(), table.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        EXPECT_FALSE(GetUiText(slot).empty()) << slot;
        if (!ascii && slot != ui::kJapanese) {
            EXPECT_NE(GetUiText(slot), table) << slot;
        }
    }
    ASSERT_TRUE(ApplyUiLanguage(UiLanguage::kJapanese));
    EXPECT_EQ(GetUiText(0), "閉じる");
    EXPECT_EQ(GetUiText(ui::kFaceName), "メイリオ");
    EXPECT_EQ(
        CsvHeaderLine(),
        "ファイル名,日付,開始時刻,録画時間,録画トリガー,録画方式,フレームレート,データサイズ\r\n");
}

}  // namespace
}  // namespace tavrilo
