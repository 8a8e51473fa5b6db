#pragma once
// The table of visible texts. Every window takes its words from here by slot number at the
// moment it shows them, so the language chosen applies everywhere. The table holds the Japanese
// texts; another language is a translation of it, installed slot by slot (the window side
// builds it from the Qt Linguist files, see widgets/ui_language.h).

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavrilo {

inline constexpr int kUiTextSlots = 260;
inline constexpr int kUiTextColumns = 2;
// Slots 0..kUiTextsInUse-1 hold texts, the rest are empty.
inline constexpr int kUiTextsInUse = 195;

// Slot numbers used by more than one module.
namespace ui {
inline constexpr int kClose = 0;
inline constexpr int kContinuous = 26;
inline constexpr int kManual = 27;
inline constexpr int kParking = 28;
inline constexpr int kImpact = 29;
inline constexpr int kFaceName = 113;
inline constexpr int kParkingImpact = 141;
inline constexpr int kSpeedCamera = 145;
inline constexpr int kRadar = 146;
inline constexpr int kSplitView = 162;
inline constexpr int kRoundView = 163;
// The program's own texts.
inline constexpr int kClipStartItem = 164;
inline constexpr int kClipEndItem = 165;
inline constexpr int kRecordViewItem = 166;
inline constexpr int kClipExportItem = 167;
inline constexpr int kClipDialogCaption = 168;
inline constexpr int kClipOverlaySwitch = 169;
inline constexpr int kClipExportButton = 170;
inline constexpr int kCancel = 171;
inline constexpr int kNoOpenGl = 172;
inline constexpr int kClipFailed = 173;
inline constexpr int kMapFileUnreadable = 174;
inline constexpr int kVideoUnreadable = 175;  // ..185, one per problem, in VideoProblem order
inline constexpr int kCsvUnreadableNote = 186;
inline constexpr int kMapOffline = 187;
inline constexpr int kMapNeedsConnection = 188;
inline constexpr int kLanguage = 189;
inline constexpr int kAutomatic = 190;
inline constexpr int kLanguageName = 191;
inline constexpr int kSpeedUnit = 192;
inline constexpr int kKmh = 193;
inline constexpr int kMph = 194;
}  // namespace ui

// The font faces the texts are drawn in, first choice first: the table's face name, then the
// CJK face Debian ships.
std::array<std::string_view, 2> UiFontFaces();

// The text of `slot` in the current language: the installed translation's, else the table's in
// the current column; empty for empty or out-of-range slots. Returned views stay valid for the
// program's life, across changes of language. Thread-safe.
std::string_view GetUiText(int slot);

// The table's own text of `slot` in an explicit column (0 or 1), never translated; empty when
// either is out of range.
std::string_view GetUiText(int slot, int column);

// Installs a translation: `texts[slot]` is shown in place of the table's text; a slot it leaves
// empty or lacks shows the table's. An empty vector goes back to the table's texts.
void SetUiTextTranslation(std::vector<std::string> texts);
bool UiTextTranslated();

// Column 1 belongs to US English users (language identifier 1033), column 0 to everyone else.
int LanguageColumnForLanguageId(int languageId);

// Maps a POSIX locale name such as "en_US.UTF-8" to the language identifier the column rule
// needs: 1033 for US English, 0 for anything we do not distinguish.
int LanguageIdFromLocaleName(std::string_view localeName);

// Chosen once during start-up; GetUiText(slot) reads it afterwards.
void SetUiLanguageColumn(int column);
int UiLanguageColumn();

}  // namespace tavrilo
