#pragma once
// The settings window: one switch (whether parking-impact events become map markers and stops
// of the event jumps), the program's version, and below them the language and the speed unit.
// Made once, hidden, by the main window, shown on demand; its close button hides it and it
// keeps its state.

#include <QString>

#include "engine/messages.h"
#include "texts/i18n/ui_language.h"
#include "widgets/c_skin_dialog.h"

class QComboBox;
class QGroupBox;
class QLabel;

namespace tavrilo {

class CSkinCheckButton;

inline constexpr uint32_t UWM_SETTING_CHANGED = kWmApp + 501;
inline constexpr int kParkingImpactSwitch = 32968;
// UWM_SETTING_CHANGED's first parameter: which setting; the second is the new value (the
// switch's state, the row of the language box, a SpeedUnitChoice).
inline constexpr uintptr_t kParkingImpactSetting = 0;
inline constexpr uintptr_t kLanguageSetting = 1;
inline constexpr uintptr_t kSpeedUnitSetting = 2;

// "version 1.0.1" and a line with the year of `buildDate` (its last word, as __DATE__ gives).
QString VersionText(const char* buildDate);

class CSettingDlg : public CSkinDialog {
    Q_OBJECT
  public:
    // `owner` gets UWM_SETTING_CHANGED for each click of the switch and each choice of a
    // language or unit; it keeps and applies them.
    explicit CSettingDlg(QWidget* owner);

    // The choices the settings file holds, shown without telling the owner.
    void ShowChoices(const std::string& language, SpeedUnitChoice unit);
    // The language of a row of the language box: its code, empty for automatic.
    std::string LanguageAt(int index) const;

    CSkinCheckButton* parkingImpactSwitch() const { return switch_; }
    QLabel* versionLabel() const { return version_; }
    QComboBox* languageBox() const { return language_; }
    QComboBox* speedUnitBox() const { return unit_; }

  protected:
    void changeEvent(QEvent*) override;
    void OnCloseButton(int commandId) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

  private:
    // Every text of the window in the current language.
    void Retranslate();

    QWidget* owner_;
    CSkinCheckButton* switch_;
    QGroupBox* display_;
    QGroupBox* about_;
    QLabel* version_;
    QGroupBox* languageGroup_;
    QLabel* languageLabel_;
    QComboBox* language_;
    QLabel* unitLabel_;
    QComboBox* unit_;
};

}  // namespace tavrilo
