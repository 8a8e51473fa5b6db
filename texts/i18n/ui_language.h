#pragma once
// The language the windows speak and the unit they give speeds in, chosen by the desktop's
// locale unless the settings file names one. The texts of a language other than the table's
// Japanese come from its Qt Linguist translation (tavrilo_<code>.ts beside this file, compiled
// into the program's resources); choosing it installs them into the text table, so that every
// reader of GetUiText, the windows and the CSV alike, follows. A translation file is all a new
// language needs: the list of languages is the list of files.

#include <QLocale>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "texts/trip_texts.h"

namespace tavrilo {

class Settings;

// A language by its code: "ja" (the table's own texts) or the code of a translation file ("en").
// The empty code stands for the automatic choice.
inline constexpr std::string_view kTableLanguage = "ja";
inline constexpr std::string_view kFallbackLanguage = "en";

enum class SpeedUnitChoice { kAutomatic, kKmh, kMph };

// "ja", then the code of every translation compiled in, in order.
std::vector<std::string> AvailableUiLanguages();
// The language's name in its own words (the table's UI 191 "日本語" as that language has it).
std::string UiLanguageName(std::string_view code);

// The settings file's words ([DISPLAY] LANGUAGE=auto|<code>, SPEED_UNIT=auto|kmh|mph);
// anything else, a language without its translation included, reads as automatic.
std::string ParseUiLanguage(std::string_view text);
SpeedUnitChoice ParseSpeedUnitChoice(std::string_view text);
std::string_view SpeedUnitChoiceCode(SpeedUnitChoice choice);

std::string ReadUiLanguage(const Settings& settings);
void WriteUiLanguage(const Settings& settings, std::string_view code);
SpeedUnitChoice ReadSpeedUnitChoice(const Settings& settings);
void WriteSpeedUnitChoice(const Settings& settings, SpeedUnitChoice choice);

// What a choice means on a desktop of `locale`, by its first language for messages: automatic
// is that language where there are texts for it, else English; miles per hour for US and UK
// English.
std::string ResolveUiLanguage(std::string_view choice, const QLocale& locale = QLocale::system());
SpeedUnit ResolveSpeedUnit(SpeedUnitChoice choice, const QLocale& locale = QLocale::system());

// Installs `choice` (resolved first) into the text table and, when a QCoreApplication runs,
// its translator, which tells every widget through a LanguageChange event. False when the
// language's translation cannot be loaded; the texts shown stay then.
bool ApplyUiLanguage(std::string_view choice);
// The language shown now (never automatic).
std::string CurrentUiLanguage();

// Both, as the settings file says, on this desktop.
void ApplyDisplayChoices(const Settings& settings);

}  // namespace tavrilo
