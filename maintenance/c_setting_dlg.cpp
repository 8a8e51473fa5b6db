/*
 * A settings dialog that posts each user change to its owner as UWM_SETTING_CHANGED, with a
 * setting id and a value, and applies nothing itself. The constructor lays out fixed-position
 * groups, the switch and two combo boxes whose first row is the automatic choice. Retranslate
 * fills every text and runs again on each language change, so row texts are set there and not when
 * the rows are added. ShowChoices selects rows without posting anything, because only activated is
 * connected.
 */
#include "maintenance/c_setting_dlg.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "widgets/app_message.h"
#include "widgets/c_skin_button.h"
#include "widgets/ui_fonts.h"
#include "widgets/ui_text.h"

namespace tavrilo {

QString VersionText(const char* buildDate) {
    // simplified trims the ends and collapses runs of spaces, so the last space-separated section
    // is the final word even with stray padding.
    const QString date = QString::fromLatin1(buildDate).simplified();
    const QString year = date.section(QLatin1Char(' '), -1);
    return QStringLiteral("version 1.0.1\nCopyright %1 the Tavrilo developers").arg(year);
}

CSettingDlg::CSettingDlg(QWidget* owner) : CSkinDialog(owner), owner_(owner) {
    // The switch and the version as first laid out, 460 x 315; the language and the unit in a
    // band of their own below.
    setFixedSize(460, 395);
    // The groups are narrowed by twice the style's frame width.
    const int d = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    display_ = new QGroupBox(this);
    display_->setGeometry(10, 30, 440 - 2 * d, 160);
    about_ = new QGroupBox(this);
    about_->setGeometry(10, 190, 440 - 2 * d, 110);
    version_ = new QLabel(VersionText(__DATE__), this);
    // A rectangle from two corners includes both, so this label is 60 pixels high (210 to 269).
    version_->setGeometry(QRect(QPoint(20, 210), QPoint(440 - 2 * d - 1, 269)));
    version_->setTextFormat(Qt::PlainText);
    switch_ = new CSkinCheckButton(QString(), kParkingImpactSwitch, this);
    switch_->setGeometry(QRect(QPoint(40, 60), QPoint(199, 119)));
    // The switch starts checked; each click posts the new state as 1 or 0.
    switch_->setChecked(true);
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
        PostAppMessage(owner_, UWM_SETTING_CHANGED, kParkingImpactSetting, on ? 1 : 0);
    });

    languageGroup_ = new QGroupBox(this);
    languageGroup_->setGeometry(10, 300, 440 - 2 * d, 85);
    languageLabel_ = new QLabel(this);
    languageLabel_->setGeometry(30, 318, 150, 26);
    language_ = new QComboBox(this);
    language_->setGeometry(190, 318, 220, 26);
    unitLabel_ = new QLabel(this);
    unitLabel_->setGeometry(30, 350, 150, 26);
    unit_ = new QComboBox(this);
    unit_->setGeometry(190, 350, 220, 26);
    // Automatic, then every language there are texts for, each by its own name.
    language_->addItem(QString(), QString());
    for (const std::string& code : AvailableUiLanguages()) {
        // Each row's data is its language code; row 0's data is an empty string, so LanguageAt(0)
        // gives "".
        language_->addItem(QString::fromStdString(UiLanguageName(code)),
                           QString::fromStdString(code));
    }
    for (const SpeedUnitChoice u :
         {SpeedUnitChoice::kAutomatic, SpeedUnitChoice::kKmh, SpeedUnitChoice::kMph}) {
        // Rows are added with empty texts; Retranslate fills rows 0..2 by position, so this order
        // must match its setItemText calls.
        unit_->addItem(QString(), static_cast<int>(u));
    }
    // Only the user's choices are told: activated, not changed by ShowChoices.
    connect(language_, &QComboBox::activated, this, [this](int index) {
        // The language goes out as a row index; LanguageAt gives that row's code.
        PostAppMessage(owner_, UWM_SETTING_CHANGED, kLanguageSetting, index);
    });
    connect(unit_, &QComboBox::activated, this, [this](int index) {
        // The unit goes out as the SpeedUnitChoice stored in the row, not as the row.
        PostAppMessage(owner_, UWM_SETTING_CHANGED, kSpeedUnitSetting,
                       unit_->itemData(index).toInt());
    });
    // Fills the empty texts before the first show.
    Retranslate();
    AddCloseButton(19);
    hide();
}

std::string CSettingDlg::LanguageAt(int index) const {
    return language_->itemData(index).toString().toStdString();
}

void CSettingDlg::ShowChoices(const std::string& language, SpeedUnitChoice unit) {
    // An unknown code makes findData return -1, which max turns into row 0, automatic.
    language_->setCurrentIndex(std::max(0, language_->findData(QString::fromStdString(language))));
    // A unit not in the box gives index -1, which leaves no row selected.
    unit_->setCurrentIndex(unit_->findData(static_cast<int>(unit)));
}

void CSettingDlg::Retranslate() {
    setFont(UiFonts::ForDevice(*this).f10);
    setWindowTitle(UiText(124));      // "設定"
    display_->setTitle(UiText(129));  // "加速度グラフ/マップアイコン表示設定"
    about_->setTitle(UiText(128));    // "バージョン情報"
    switch_->setText(UiText(126));    // "駐車監視衝撃"
    languageLabel_->setText(UiText(ui::kLanguage));
    unitLabel_->setText(UiText(ui::kSpeedUnit));
    // Only row 0 of the language box is translated; the other rows name each language in itself.
    language_->setItemText(0, UiText(ui::kAutomatic));
    unit_->setItemText(0, UiText(ui::kAutomatic));
    unit_->setItemText(1, UiText(ui::kKmh));
    unit_->setItemText(2, UiText(ui::kMph));
    update();
}

void CSettingDlg::changeEvent(QEvent* e) {
    // Qt sends LanguageChange when a translator is installed, so the texts follow the current
    // language.
    if (e->type() == QEvent::LanguageChange) {
        Retranslate();
    }
    CSkinDialog::changeEvent(e);
}

void CSettingDlg::OnCloseButton(int) {
    // Hiding instead of closing keeps the dialog and its state for the next show.
    hide();
}

void CSettingDlg::showEvent(QShowEvent* e) {
    // Centred on the owner's screen, or on the dialog's own when there is no owner.
    CentreOn(owner_ != nullptr ? owner_->screen() : screen());  // the main window's monitor
    CSkinDialog::showEvent(e);
}

void CSettingDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Only the background is painted here; the child widgets paint themselves.
    PaintPlainBackground(p);
}

}  // namespace tavrilo
