#include "texts/i18n/ui_language.h"

#include <QCoreApplication>
#include <QTranslator>
#include <array>
#include <atomic>
#include <memory>

#include "platform/settings.h"
#include "texts/ui_texts.h"

static void InitTranslationResources() {
    Q_INIT_RESOURCE(i18n);
}

namespace tavrilo {
namespace {

constexpr std::string_view kSection = "DISPLAY";
constexpr const char* kContext = "UiText";

std::atomic<UiLanguage> g_language{UiLanguage::kJapanese};

// The translator handed to the application; kept here so that the next change can take it back.
std::unique_ptr<QTranslator>& InstalledTranslator() {
    static std::unique_ptr<QTranslator> installed;
    return installed;
}

void InitResources() {
    static const bool done = (InitTranslationResources(), true);
    (void)done;
}

// The translation of every slot of the table, by its Japanese text; empty where it has none.
std::vector<std::string> TranslatedTable(const QTranslator& translator) {
    std::vector<std::string> texts(static_cast<size_t>(kUiTextsInUse));
    for (int slot = 0; slot < kUiTextsInUse; ++slot) {
        const std::string source(GetUiText(slot, 0));
        if (!source.empty()) {
            texts[static_cast<size_t>(slot)] =
                translator.translate(kContext, source.c_str()).toStdString();
        }
    }
    return texts;
}

// The locale whose language the user reads messages in: the first of the locale's languages
// for messages (for the desktop's: LANGUAGE, LC_ALL, LC_MESSAGES, LANG, read as they are now),
// else the locale itself.
QLocale MessagesLocale(const QLocale& locale) {
    const QStringList languages = locale.uiLanguages();
    return languages.isEmpty() ? locale : QLocale(languages.front());
}

void SwapTranslator(std::unique_ptr<QTranslator> next) {
    auto& installed = InstalledTranslator();
    if (installed && QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(installed.get());
    }
    installed = std::move(next);
    if (installed && QCoreApplication::instance() != nullptr) {
        QCoreApplication::installTranslator(installed.get());
    }
}

}  // namespace

UiLanguage ParseUiLanguage(std::string_view text) {
    return text == "ja"   ? UiLanguage::kJapanese
           : text == "en" ? UiLanguage::kEnglish
                          : UiLanguage::kAutomatic;
}

std::string_view UiLanguageCode(UiLanguage language) {
    switch (language) {
        case UiLanguage::kJapanese:
            return "ja";
        case UiLanguage::kEnglish:
            return "en";
        case UiLanguage::kAutomatic:
            break;
    }
    return "auto";
}

SpeedUnitChoice ParseSpeedUnitChoice(std::string_view text) {
    return text == "kmh"   ? SpeedUnitChoice::kKmh
           : text == "mph" ? SpeedUnitChoice::kMph
                           : SpeedUnitChoice::kAutomatic;
}

std::string_view SpeedUnitChoiceCode(SpeedUnitChoice choice) {
    switch (choice) {
        case SpeedUnitChoice::kKmh:
            return "kmh";
        case SpeedUnitChoice::kMph:
            return "mph";
        case SpeedUnitChoice::kAutomatic:
            break;
    }
    return "auto";
}

UiLanguage ReadUiLanguage(const Settings& settings) {
    return ParseUiLanguage(settings.ReadSetting(kSection, "LANGUAGE"));
}

void WriteUiLanguage(const Settings& settings, UiLanguage language) {
    settings.WriteSetting(kSection, "LANGUAGE", UiLanguageCode(language));
}

SpeedUnitChoice ReadSpeedUnitChoice(const Settings& settings) {
    return ParseSpeedUnitChoice(settings.ReadSetting(kSection, "SPEED_UNIT"));
}

void WriteSpeedUnitChoice(const Settings& settings, SpeedUnitChoice choice) {
    settings.WriteSetting(kSection, "SPEED_UNIT", SpeedUnitChoiceCode(choice));
}

UiLanguage ResolveUiLanguage(UiLanguage choice, const QLocale& locale) {
    if (choice != UiLanguage::kAutomatic) {
        return choice;
    }
    return MessagesLocale(locale).language() == QLocale::Japanese ? UiLanguage::kJapanese
                                                                  : UiLanguage::kEnglish;
}

SpeedUnit ResolveSpeedUnit(SpeedUnitChoice choice, const QLocale& locale) {
    switch (choice) {
        case SpeedUnitChoice::kKmh:
            return SpeedUnit::kKmh;
        case SpeedUnitChoice::kMph:
            return SpeedUnit::kMph;
        case SpeedUnitChoice::kAutomatic:
            break;
    }
    const QLocale messages = MessagesLocale(locale);
    const bool milesCountry = messages.territory() == QLocale::UnitedStates ||
                              messages.territory() == QLocale::UnitedKingdom;
    return messages.language() == QLocale::English && milesCountry ? SpeedUnit::kMph
                                                                   : SpeedUnit::kKmh;
}

QString TranslationResource(std::string_view code) {
    return QStringLiteral(":/i18n/tavrilo_%1.qm")
        .arg(QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())));
}

bool ApplyUiLanguage(UiLanguage language) {
    const UiLanguage resolved = ResolveUiLanguage(language);
    if (resolved == UiLanguage::kJapanese) {
        // The table's own texts.
        SetUiTextTranslation({});
        g_language.store(resolved);
        SwapTranslator(nullptr);
        return true;
    }
    InitResources();
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(TranslationResource(UiLanguageCode(resolved)))) {
        return false;
    }
    SetUiTextTranslation(TranslatedTable(*translator));
    g_language.store(resolved);
    SwapTranslator(std::move(translator));
    return true;
}

UiLanguage CurrentUiLanguage() {
    return g_language.load();
}

void ApplyDisplayChoices(const Settings& settings) {
    ApplyUiLanguage(ReadUiLanguage(settings));
    SetSpeedUnit(ResolveSpeedUnit(ReadSpeedUnitChoice(settings)));
}

}  // namespace tavrilo
