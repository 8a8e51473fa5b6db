/*
 * Chooses the interface language and speed unit and installs the chosen language's texts.
 * ApplyUiLanguage resolves a choice (empty means the desktop's), loads the compiled-in Qt Linguist
 * file for it, and translates every slot of the text table by its Japanese source. It hands that
 * list to SetUiTextTranslation, records the language under a mutex, and swaps the QTranslators
 * installed in the running QCoreApplication. Japanese needs no file: an empty list returns the
 * table to its own texts. The settings functions map the [DISPLAY] words to choices and back, and
 * ApplyDisplayChoices chains reading and applying for both language and unit.
 */
#include "texts/i18n/ui_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/settings.h"
#include "texts/ui_texts.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in a function at file scope
// and reached through InitResources.
static void InitTranslationResources() {
    Q_INIT_RESOURCE(i18n);
}

namespace tavrilo {
namespace {

constexpr std::string_view kSection = "DISPLAY";
constexpr const char* kContext = "UiText";
constexpr std::string_view kAutomaticWord = "auto";

std::mutex g_languageMutex;
// Starts at the table's language, so CurrentUiLanguage reports "ja" before any ApplyUiLanguage.
std::string g_language(kTableLanguage);  // guarded by g_languageMutex

// The translators handed to the application (ours, and Qt's own for its dialogs); kept here so
// that the next change can take them back.
std::vector<std::unique_ptr<QTranslator>>& InstalledTranslators() {
    // Owns the translators, while QCoreApplication holds only raw pointers to them, so they must
    // outlive their installation.
    static std::vector<std::unique_ptr<QTranslator>> installed;
    return installed;
}

// Qt's own words in the language (the file and folder choosers' buttons and labels), where the
// system has them (Debian's qt6-translations-l10n); none for a language it lacks.
std::unique_ptr<QTranslator> LoadQtTranslator(std::string_view code) {
    auto translator = std::make_unique<QTranslator>();
    // Looks for qtbase_<code> in Qt's translations folder. A missing file gives nullptr, and
    // ApplyUiLanguage goes on without it.
    if (!translator->load(QStringLiteral("qtbase_") +
                              QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return nullptr;
    }
    return translator;
}

void InitResources() {
    // The static's initializer runs once, on the first call, so the resources are registered once
    // however many callers arrive first.
    static const bool done = (InitTranslationResources(), true);
    (void)done;
}

QString TranslationResource(std::string_view code) {
    // For "en" this gives ":/i18n/tavrilo_en.qm".
    return QStringLiteral(":/i18n/tavrilo_%1.qm")
        .arg(QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())));
}

std::unique_ptr<QTranslator> LoadTranslator(std::string_view code) {
    InitResources();
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(TranslationResource(code))) {
        return nullptr;
    }
    return translator;
}

std::string Translate(const QTranslator& translator, int slot) {
    // The lookup key is the slot's column-0 text in context "UiText". A slot with no table text
    // gets an empty result without a lookup, and QTranslator gives an empty string for a source it
    // does not translate.
    const std::string source(GetUiText(slot, 0));
    return source.empty() ? std::string()
                          : translator.translate(kContext, source.c_str()).toStdString();
}

// The translation of every slot of the table, by its Japanese text; empty where it has none.
std::vector<std::string> TranslatedTable(const QTranslator& translator) {
    // Indexed by slot, so the vector lines up with the table as GetUiText reads it.
    std::vector<std::string> texts(static_cast<size_t>(kUiTextsInUse));
    for (int slot = 0; slot < kUiTextsInUse; ++slot) {
        texts[static_cast<size_t>(slot)] = Translate(translator, slot);
    }
    return texts;
}

// The locale whose language the user reads messages in: the first of the locale's languages
// for messages (for the desktop's: LANGUAGE, LC_ALL, LC_MESSAGES, LANG, read as they are now),
// else the locale itself.
QLocale MessagesLocale(const QLocale& locale) {
    const QStringList languages = locale.uiLanguages();
    // With no message languages listed, the locale itself is used.
    return languages.isEmpty() ? locale : QLocale(languages.front());
}

bool Available(std::string_view code) {
    // Rebuilds the list from the resource folder on each call.
    const std::vector<std::string> all = AvailableUiLanguages();
    return std::find(all.begin(), all.end(), code) != all.end();
}

void SwapTranslators(std::vector<std::unique_ptr<QTranslator>> next) {
    auto& installed = InstalledTranslators();
    const bool app = QCoreApplication::instance() != nullptr;
    // Old translators are removed before the vector that owns them is replaced, so none is
    // destroyed while still installed. Without an application, only ownership changes.
    for (const auto& t : installed) {
        if (app) {
            QCoreApplication::removeTranslator(t.get());
        }
    }
    installed = std::move(next);
    for (const auto& t : installed) {
        if (app) {
            QCoreApplication::installTranslator(t.get());
        }
    }
}

}  // namespace

std::vector<std::string> AvailableUiLanguages() {
    InitResources();
    std::vector<std::string> codes{std::string(kTableLanguage)};
    const QStringList files =
        QDir(QStringLiteral(":/i18n"))
            .entryList({QStringLiteral("tavrilo_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // Cuts "tavrilo_" (8 characters) and ".qm" (3) off the name. For example "tavrilo_en.qm",
        // 13 long, gives mid(8, 2), which is "en".
        codes.push_back(file.mid(8, file.size() - 8 - 3).toStdString());  // tavrilo_XX.qm
    }
    return codes;
}

std::string UiLanguageName(std::string_view code) {
    if (code == kTableLanguage) {
        return std::string(GetUiText(ui::kLanguageName, 0));
    }
    const std::unique_ptr<QTranslator> translator = LoadTranslator(code);
    return translator ? Translate(*translator, ui::kLanguageName) : std::string(code);
}

std::string ParseUiLanguage(std::string_view text) {
    // "auto", the empty text and a code with no translation all become the empty, automatic
    // choice.
    return text != kAutomaticWord && !text.empty() && Available(text) ? std::string(text)
                                                                      : std::string();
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
    return kAutomaticWord;
}

std::string ReadUiLanguage(const Settings& settings) {
    return ParseUiLanguage(settings.ReadSetting(kSection, "LANGUAGE"));
}

void WriteUiLanguage(const Settings& settings, std::string_view code) {
    // An empty code is stored as "auto", which ParseUiLanguage reads back as empty.
    settings.WriteSetting(kSection, "LANGUAGE", code.empty() ? kAutomaticWord : code);
}

SpeedUnitChoice ReadSpeedUnitChoice(const Settings& settings) {
    return ParseSpeedUnitChoice(settings.ReadSetting(kSection, "SPEED_UNIT"));
}

void WriteSpeedUnitChoice(const Settings& settings, SpeedUnitChoice choice) {
    settings.WriteSetting(kSection, "SPEED_UNIT", SpeedUnitChoiceCode(choice));
}

std::string ResolveUiLanguage(std::string_view choice, const QLocale& locale) {
    // A non-empty choice is returned as it is, without checking it against the available
    // languages.
    if (!choice.empty()) {
        return std::string(choice);
    }
    const std::string desktop =
        QLocale::languageToCode(MessagesLocale(locale).language()).toStdString();
    // A fr_FR desktop with no French file resolves to "en", and ja_JP resolves to "ja".
    return Available(desktop) ? desktop : std::string(kFallbackLanguage);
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
    // en_US and en_GB give mph; en_AU, or Spanish in the United States, give km/h.
    const bool milesCountry = messages.territory() == QLocale::UnitedStates ||
                              messages.territory() == QLocale::UnitedKingdom;
    return messages.language() == QLocale::English && milesCountry ? SpeedUnit::kMph
                                                                   : SpeedUnit::kKmh;
}

bool ApplyUiLanguage(std::string_view choice) {
    const std::string resolved = ResolveUiLanguage(choice);
    std::unique_ptr<QTranslator> translator;
    // Loading is tried before anything changes, so a failure leaves the table, the recorded
    // language and the installed translators as they were.
    if (resolved != kTableLanguage) {
        translator = LoadTranslator(resolved);
        if (!translator) {
            return false;
        }
    }
    // The table's own texts for Japanese, else the translation's.
    SetUiTextTranslation(translator ? TranslatedTable(*translator) : std::vector<std::string>{});
    {
        const std::lock_guard lock(g_languageMutex);
        g_language = resolved;
    }
    std::vector<std::unique_ptr<QTranslator>> translators;
    if (translator) {
        translators.push_back(std::move(translator));
    }
    // Qt's own translation is looked for even for Japanese, and its absence is not a failure.
    if (auto qt = LoadQtTranslator(resolved)) {
        translators.push_back(std::move(qt));
    }
    SwapTranslators(std::move(translators));
    return true;
}

std::string CurrentUiLanguage() {
    const std::lock_guard lock(g_languageMutex);
    return g_language;
}

void ApplyDisplayChoices(const Settings& settings) {
    // The result of ApplyUiLanguage is not checked here: a failed load keeps the previous
    // language, while the speed unit is still set.
    ApplyUiLanguage(ReadUiLanguage(settings));
    SetSpeedUnit(ResolveSpeedUnit(ReadSpeedUnitChoice(settings)));
}

}  // namespace tavrilo
