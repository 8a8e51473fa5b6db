#pragma once
// The language the windows speak and the unit they give speeds in, chosen by the desktop's
// locale unless the settings file names one. The texts of a language other than the table's
// Japanese come from its Qt Linguist translation (tavrilo_<code>.ts beside this file, compiled
// into the program's resources); choosing it installs them into the text table, so that every
// reader of GetUiText, the windows and the CSV alike, follows.

#include <QLocale>
#include <QString>
#include <string>
#include <string_view>

#include "texts/trip_texts.h"

namespace tavrilo {

class Settings;

enum class UiLanguage { kAutomatic, kJapanese, kEnglish };
enum class SpeedUnitChoice { kAutomatic, kKmh, kMph };

// The settings file's words for them ([DISPLAY] LANGUAGE=auto|ja|en, SPEED_UNIT=auto|kmh|mph);
// anything else reads as automatic.
UiLanguage ParseUiLanguage(std::string_view text);
std::string_view UiLanguageCode(UiLanguage language);
SpeedUnitChoice ParseSpeedUnitChoice(std::string_view text);
std::string_view SpeedUnitChoiceCode(SpeedUnitChoice choice);

UiLanguage ReadUiLanguage(const Settings& settings);
void WriteUiLanguage(const Settings& settings, UiLanguage language);
SpeedUnitChoice ReadSpeedUnitChoice(const Settings& settings);
void WriteSpeedUnitChoice(const Settings& settings, SpeedUnitChoice choice);

// What a choice means on a desktop of `locale`, by its first language for messages: automatic
// is Japanese for Japanese and English otherwise; miles per hour for US and UK English.
UiLanguage ResolveUiLanguage(UiLanguage choice, const QLocale& locale = QLocale::system());
SpeedUnit ResolveSpeedUnit(SpeedUnitChoice choice, const QLocale& locale = QLocale::system());

// Installs `language` (resolved first) into the text table and, when a QCoreApplication runs,
// its translator, which tells every widget through a LanguageChange event. False when the
// language's translation cannot be loaded; the table's texts stay then.
bool ApplyUiLanguage(UiLanguage language);
// The language shown now (never automatic).
UiLanguage CurrentUiLanguage();

// Both, as the settings file says, on this desktop.
void ApplyDisplayChoices(const Settings& settings);

// The translation file's resource path for a language code ("en" -> ":/i18n/tavrilo_en.qm").
QString TranslationResource(std::string_view code);

}  // namespace tavrilo
