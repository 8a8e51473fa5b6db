/*
 * Tests read the fixed text table through GetUiText(slot, column): named slots hold their exact
 * texts, slots below kUiTextsInUse are filled and the rest empty, both columns match, and an
 * out-of-range slot or column reads empty. The last two tests cover the shared state that the
 * one-argument GetUiText reads: the column chosen from a language id, and an installed translation
 * that replaces filled slots while the two-argument form keeps the table. Both tests put that
 * state back at their end (column 0, no translation), so tests that run later see the defaults.
 */
#include "texts/ui_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavrilo {
namespace {

TEST(UiTexts, KnownSlotsHoldTheirTexts) {
    EXPECT_EQ(GetUiText(0, 0), "閉じる");
    EXPECT_EQ(GetUiText(2, 0), "CSV");
    EXPECT_EQ(GetUiText(37, 0), "%d個");
    EXPECT_EQ(GetUiText(98, 0), "フォルダパスの取得に失敗しました。");
    EXPECT_EQ(GetUiText(113, 0), "メイリオ");
    EXPECT_EQ(GetUiText(163, 0), "ラウンド");
    // Full-width characters are part of the text, not replaced by ASCII.
    EXPECT_EQ(GetUiText(25, 0), "衝撃＋マニュアル");
    EXPECT_EQ(GetUiText(68, 0), "ドライブサポート　急加速");
    EXPECT_EQ(GetUiText(91, 0), "フルスクリーン（縦横比を維持）");
}

// The text must contain a CR LF. Each half is compared whole, so a lone LF, or a second break,
// fails one of the two comparisons.
TEST(UiTexts, LineBreakInTheUpdateNoticeIsCarriageReturnLineFeed) {
    const std::string text(GetUiText(107, 0));
    const size_t at = text.find("\r\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(0, at), "新しいバージョンのソフトを利用できます。");
    EXPECT_EQ(text.substr(at + 2), "ダウンロードする場合は下記URLをクリックしてください。");
}

TEST(UiTexts, SlotsInUseAreFilledTheRestEmpty) {
    // 0..163 as first laid out, then the program's own texts.
    for (int slot = 0; slot < kUiTextSlots; ++slot) {
        // Checks both directions in one comparison: every slot below kUiTextsInUse must be
        // non-empty, and every slot from kUiTextsInUse up to kUiTextSlots must be empty.
        EXPECT_EQ(GetUiText(slot, 0).empty(), slot >= kUiTextsInUse) << slot;
    }
    EXPECT_EQ(GetUiText(ui::kCancel, 0), "キャンセル");
    EXPECT_EQ(GetUiText(ui::kMph, 0), "mph");
    // Slot 200 is empty in the table, so the one-argument form reads empty too. A negative slot, a
    // slot of 260 and column 2 all read as empty rather than failing.
    EXPECT_EQ(GetUiText(200), "");
    EXPECT_EQ(GetUiText(-1, 0), "");
    EXPECT_EQ(GetUiText(260, 0), "");
    EXPECT_EQ(GetUiText(0, 2), "");
}

TEST(UiTexts, BothColumnsHoldTheSameTexts) {
    for (int slot = 0; slot < kUiTextSlots; ++slot) {
        EXPECT_EQ(GetUiText(slot, 0), GetUiText(slot, 1)) << slot;
    }
}

TEST(UiTexts, RepeatedTextsSitInTheirOwnSlots) {
    // The table repeats several words in different slots; a shifted row would break these.
    EXPECT_EQ(GetUiText(24, 0), GetUiText(29, 0));
    EXPECT_EQ(GetUiText(27, 0), GetUiText(30, 0));
    EXPECT_EQ(GetUiText(144, 0), GetUiText(146, 0));
    EXPECT_EQ(GetUiText(78, 0), GetUiText(125, 0));
    EXPECT_NE(GetUiText(28, 0), GetUiText(141, 0));
    std::set<std::string> distinct;
    // Only the original slots 0..163 are counted. 164 slots with 148 distinct texts means 16 slots
    // repeat a text found in another slot.
    for (int slot = 0; slot <= 163; ++slot) {
        distinct.insert(std::string(GetUiText(slot, 0)));
    }
    EXPECT_EQ(distinct.size(), 148u);
}

TEST(UiLanguage, UsEnglishSelectsColumnOne) {
    // Id 1033 selects column 1 and 1041 selects column 0. Among the locale names, only "en_US"
    // (bare or with ".UTF-8") gives 1033; British English, Japanese, "C" and "en_USX" all give 0.
    EXPECT_EQ(LanguageColumnForLanguageId(1033), 1);
    EXPECT_EQ(LanguageColumnForLanguageId(1041), 0);
    EXPECT_EQ(LanguageIdFromLocaleName("en_US.UTF-8"), 1033);
    EXPECT_EQ(LanguageIdFromLocaleName("en_US"), 1033);
    EXPECT_EQ(LanguageIdFromLocaleName("en_GB.UTF-8"), 0);
    EXPECT_EQ(LanguageIdFromLocaleName("ja_JP.UTF-8"), 0);
    EXPECT_EQ(LanguageIdFromLocaleName("C"), 0);
    EXPECT_EQ(LanguageIdFromLocaleName("en_USX"), 0);

    SetUiLanguageColumn(1);
    EXPECT_EQ(UiLanguageColumn(), 1);
    // Column 1 still reads the Japanese text, because both columns hold the same texts.
    EXPECT_EQ(GetUiText(0), "閉じる");
    // Puts column 0 back so that tests running later in the same process read the default column.
    SetUiLanguageColumn(0);
    EXPECT_EQ(UiLanguageColumn(), 0);
}

TEST(UiTextTranslation, ReplacesTheSlotsItFillsAndLeavesTheRest) {
    // The vector has kUiTextsInUse entries, but only slots 0 and kCancel are filled. The empty
    // entries fall back to the table, which is why slot 12 still reads 再生.
    std::vector<std::string> english(static_cast<size_t>(kUiTextsInUse));
    english[0] = "Close";
    english[ui::kCancel] = "Cancel";
    // Taken while no translation is installed, so it views the table's own text.
    const std::string_view before = GetUiText(12);
    SetUiTextTranslation(english);
    EXPECT_TRUE(UiTextTranslated());
    EXPECT_EQ(GetUiText(0), "Close");
    EXPECT_EQ(GetUiText(ui::kCancel), "Cancel");
    // Unfilled slots, empty slots and the explicit column keep the table's texts.
    EXPECT_EQ(GetUiText(12), "再生");
    EXPECT_EQ(GetUiText(200), "");
    EXPECT_EQ(GetUiText(0, 0), "閉じる");
    // A view handed out before a change stays readable after it.
    const std::string_view english0 = GetUiText(0);
    SetUiTextTranslation({});
    EXPECT_FALSE(UiTextTranslated());
    EXPECT_EQ(GetUiText(0), "閉じる");
    EXPECT_EQ(english0, "Close");
    EXPECT_EQ(before, "再生");
    // Installing the same translation again reuses the kept one.
    SetUiTextTranslation(english);
    // The same data pointer shows that the kept string is reused, not stored again.
    EXPECT_EQ(GetUiText(0).data(), english0.data());
    // Removes the translation so later tests read the table.
    SetUiTextTranslation({});
}

}  // namespace
}  // namespace tavrilo
