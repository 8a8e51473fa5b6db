// The window's language: the desktop's (the test program runs under the locale
// TAVRILO_TEST_LANG names; CTest runs these tests under a Japanese and an English one), and the
// settings window's choice overriding it at once. Every text is compared with the words a user
// reads: the table's Japanese exactly as first written, or the English translation.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <fstream>

#include "files/c_file_list_ctrl.h"
#include "maintenance/c_setting_dlg.h"
#include "tests/ui/main_window_fixture.h"
#include "texts/i18n/ui_language.h"
#include "views/c_info_dlg.h"

namespace tavrilo {
namespace {

using namespace windowtest;

// What the user reads in each language.
struct Words {
    // The Japanese text and its English translation of the same words; In picks one of them.
    const char* ja;
    const char* en;
};
const Words kPlay{"再生", "Play"};
const Words kFileNumber{"ファイルNo.", "File No."};
const Words kTrigger{"録画トリガー", "Trigger"};
const Words kSettings{"設定", "Settings"};
const Words kGraphAndMarkers{"加速度グラフ/マップアイコン表示設定",
                             "G-sensor graph and map markers"};
const Words kAbout{"バージョン情報", "About"};
const Words kParkingImpacts{"駐車監視衝撃", "Impacts while parked"};
const Words kLanguageLabel{"表示言語", "Language"};
const Words kAutomatic{"自動", "Automatic"};
const Words kDone{"完了しました。", "Done."};
const Words kFinished{"終了", "Finished"};
const Words kChooseStillFolder{"バックアップフォルダーを選択してください。",
                               "Choose a folder for the still."};
const Words kSaveStill{"静止画", "Save still"};
const Words kClipStart{"クリップの開始点 (I)", "Clip start (I)"};
const Words kExportClip{"クリップを書き出す…", "Export clip…"};
const Words kSwitchView{"表示モード切替", "Switch view"};
const Words kNormal{"常時", "Normal"};

bool DesktopIsJapanese() {
    const char* lang = std::getenv("LANG");
    // Only LANG is checked. rfind with position 0 tests whether the value starts with "ja".
    return lang != nullptr && std::string(lang).rfind("ja", 0) == 0;
}

QString In(const Words& w, bool japanese) {
    return QString::fromUtf8(japanese ? w.ja : w.en);
}

class Language : public MainWindow {
  protected:
    void Start() {
        // One folder with two recordings. The folder picker records the title it was asked with
        // and answers with the test folder.
        MakeOnCard("--size 128 --seconds 2 --folders 1 --per-folder 2", [&](MainWindowOptions& o) {
            o.pickFolder = [&](QWidget*, const QString& title, const QString&) {
                pickerTitle = title;
                return QString::fromStdString(folder.string());
            };
        });
        ASSERT_TRUE(Wait([&] { return window->flow().loaded(); }));
        // The settings window pointer is taken from the window's maintenance part once loading is
        // complete.
        settings = window->maintenance().settingsWindow;
    }

    // If no context-menu item has the id, a text naming that id is returned, so the failed
    // comparison shows which item was missing.
    QString MenuText(int id) const {
        for (const MenuItem& item : window->input().ContextMenuItems()) {
            if (item.id == id) {
                return item.text;
            }
        }
        return QStringLiteral("(no item %1)").arg(id);
    }

    // Everything the window shows that names the language, compared in one go.
    void ExpectWindowIn(bool japanese) {
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        EXPECT_EQ(window->ui().barButton(2)->toolTip(), In(kPlay, japanese));
        const QTreeWidgetItem* heads = window->ui().files->list()->headerItem();
        EXPECT_EQ(heads->text(0), In(kFileNumber, japanese));
        EXPECT_EQ(heads->text(1), In(kTrigger, japanese));
        EXPECT_EQ(window->ui().files->filterButton(0)->text(), In(kNormal, japanese));
        EXPECT_EQ(MenuText(38006), In(kSaveStill, japanese));
        EXPECT_EQ(MenuText(38009), In(kSwitchView, japanese));
        EXPECT_EQ(MenuText(38300), In(kClipStart, japanese));
        EXPECT_EQ(MenuText(38302), In(kExportClip, japanese));
        EXPECT_EQ(settings->windowTitle(), In(kSettings, japanese));
        // Group titles are collected and checked with contains, so their order does not matter.
        const auto groups = settings->findChildren<QGroupBox*>();
        QStringList titles;
        for (const QGroupBox* g : groups) {
            titles << g->title();
        }
        EXPECT_TRUE(titles.contains(In(kGraphAndMarkers, japanese)))
            << titles.join('|').toStdString();
        EXPECT_TRUE(titles.contains(In(kAbout, japanese))) << titles.join('|').toStdString();
        EXPECT_EQ(settings->parkingImpactSwitch()->text(), In(kParkingImpacts, japanese));
        QStringList labels;
        for (const QLabel* l : settings->findChildren<QLabel*>()) {
            labels << l->text();
        }
        EXPECT_TRUE(labels.contains(In(kLanguageLabel, japanese)))
            << labels.join('|').toStdString();
        // The languages by their own names in either language.
        QComboBox* box = settings->languageBox();
        // Three choices. Items 1 and 2 keep their own language's name whatever language the window
        // is in.
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(0), In(kAutomatic, japanese));
        EXPECT_EQ(box->itemText(1), QStringLiteral("日本語"));
        EXPECT_EQ(box->itemText(2), QStringLiteral("English"));
        if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
            settings->show();
            settings->grab().save(QStringLiteral("%1/settings-window.png").arg(dir));
        }
        // A message box: the still's, with the folder picker's title before it.
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() == ".jpg") {
                fs::remove(e.path());
            }
        }
        MessageAnswers answers({kMsgOk});
        // The button at index 6 saves a still. The folder picker hook records its title along the
        // way.
        ClickOn(window->ui().barButton(6));
        ASSERT_TRUE(Wait([&] { return !answers.texts.empty(); }));
        EXPECT_EQ(answers.texts[0], In(kDone, japanese));
        EXPECT_EQ(answers.captions[0], In(kFinished, japanese));
        EXPECT_EQ(pickerTitle, In(kChooseStillFolder, japanese));
    }

    void ChooseLanguage(const std::string& language) {
        Choose(settings->languageBox(), QString::fromStdString(language));
        // An empty string means automatic. The test waits until the current language equals the
        // one that choice resolves to.
        ASSERT_TRUE(Wait([&] { return CurrentUiLanguage() == ResolveUiLanguage(language); }));
        QApplication::processEvents();  // the LanguageChange reaching every window
    }

    // Chooses a row of a box of the settings window as a user does: a click opens its list,
    // the arrow keys move in it and Return takes the row.
    static void Choose(QComboBox* box, const QVariant& data) {
        // findData looks up the row whose data matches. A click at the box's centre, converted to
        // window coordinates, opens its list.
        const int target = box->findData(data);
        QTest::mouseClick(box->window()->windowHandle(), Qt::LeftButton, {},
                          box->mapTo(box->window(), box->rect().center()));
        ASSERT_TRUE(Wait([&] { return box->view()->isVisible(); }));
        // The direction is chosen once, because the target is either above or below the current
        // row.
        const Qt::Key step = target > box->view()->currentIndex().row() ? Qt::Key_Down : Qt::Key_Up;
        while (box->view()->currentIndex().row() != target) {
            const int before = box->view()->currentIndex().row();
            QTest::keyClick(QGuiApplication::focusWindow(), step);
            // Each key press must move the current row. Otherwise the loop would never end, so the
            // assertion stops it.
            ASSERT_NE(box->view()->currentIndex().row(), before);
        }
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        ASSERT_TRUE(Wait([&] { return !box->view()->isVisible(); }));
    }

    std::string IniText() const {
        // Default_Folder.ini in the test folder, read as text so saved keys can be searched for.
        std::ifstream in(folder / "Default_Folder.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    QString pickerTitle;
    CSettingDlg* settings = nullptr;
};

TEST_F(Language, TheWindowSpeaksTheDesktopsLanguage) {
    Start();
    ASSERT_NE(settings, nullptr);
    const bool japanese = DesktopIsJapanese();
    EXPECT_EQ(CurrentUiLanguage(), japanese ? "ja" : "en");
    // Index 0 is automatic, the choice used when none has been saved.
    EXPECT_EQ(settings->languageBox()->currentIndex(), 0);  // automatic
    // The unit too: miles per hour for US and UK English.
    const std::string lang = std::getenv("LANG");
    // Miles per hour are expected only when LANG starts with en_US or en_GB. Any other locale
    // gives km/h.
    const bool miles = lang.rfind("en_US", 0) == 0 || lang.rfind("en_GB", 0) == 0;
    EXPECT_EQ(CurrentSpeedUnit(), miles ? SpeedUnit::kMph : SpeedUnit::kKmh) << lang;
    EXPECT_EQ(settings->speedUnitBox()->currentIndex(), 0);
    ExpectWindowIn(japanese);
}

TEST_F(Language, TheSettingOverridesTheDesktopAtOnceAndIsKept) {
    Start();
    ASSERT_NE(settings, nullptr);
    const bool japanese = DesktopIsJapanese();
    ClickOn(window->ui().barButton(14));
    ASSERT_TRUE(settings->isVisible());
    // The language chosen is always the opposite of the desktop's, so the change can be seen.
    ChooseLanguage(japanese ? "en" : "ja");
    EXPECT_NE(IniText().find(japanese ? "LANGUAGE=en" : "LANGUAGE=ja"), std::string::npos)
        << IniText();
    ExpectWindowIn(!japanese);
    // The dialog that made the change shows it too, and a window made afterwards starts in it.
    EXPECT_EQ(settings->languageBox()->itemText(0), In(kAutomatic, !japanese));
    // The window is destroyed and built again on the same card. Its tooltip is checked at once,
    // without waiting for loading.
    window.reset();
    Make(true, [&](MainWindowOptions& o) {
        o.source = (folder / "card").string();
        o.sourceKind = SourceKind::kCard;
    });
    EXPECT_EQ(window->ui().barButton(2)->toolTip(), In(kPlay, !japanese));
    settings = window->maintenance().settingsWindow;
    // The saved choice is shown again: index 2 (English) under a Japanese desktop, index 1
    // (Japanese) otherwise.
    EXPECT_EQ(settings->languageBox()->currentIndex(), japanese ? 2 : 1);
    // Back to automatic: the desktop's language again.
    ASSERT_TRUE(Wait([&] { return window->flow().loaded(); }));
    ClickOn(window->ui().barButton(14));
    ASSERT_TRUE(settings->isVisible());
    // Choosing the empty value goes back to automatic, which is saved as LANGUAGE=auto.
    ChooseLanguage("");
    EXPECT_NE(IniText().find("LANGUAGE=auto"), std::string::npos) << IniText();
    EXPECT_EQ(window->ui().barButton(2)->toolTip(), In(kPlay, japanese));
    EXPECT_EQ(window->ui().files->list()->headerItem()->text(0), In(kFileNumber, japanese));
}

TEST_F(Language, SpeedsInMilesPerHourAreTheKilometresOverAMile) {
    MakeOnCard("--size 128 --seconds 4 --folders 1 --per-folder 1");
    ASSERT_TRUE(Wait([&] { return window->flow().loaded(); }));
    // A frame with a fix and some speed, from the recording's own track.
    ASSERT_TRUE(Wait([&] { return window->flow().recording() != nullptr; }));
    const RecordingSnapshot& track = *window->flow().recording();
    int frame = -1;
    // This searches for the first frame whose sample has a valid fix and a speed over 10.
    for (int f = 0; f < static_cast<int>(track.frameIndex.size()) && frame < 0; ++f) {
        const GpsSample* fix = track.FixOf(track.SampleAt(f));
        if (fix != nullptr && fix->Valid != 0 && fix->Speed > 10) {
            frame = f;
        }
    }
    ASSERT_GE(frame, 0);
    // Seeking to that frame makes the info panel show its speed. The wait below is for that value.
    window->refresh().SeekTo(frame);  // as the seek bar does
    ASSERT_TRUE(Wait([&] {
        const CInfoDlg::Values& v = window->ui().info->values();
        return v.gpsValid == 1 && v.speedKmh > 10;
    }));
    const double kmh = window->ui().info->values().speedKmh;
    settings = window->maintenance().settingsWindow;
    ClickOn(window->ui().barButton(14));
    ASSERT_TRUE(settings->isVisible());
    Choose(settings->speedUnitBox(), static_cast<int>(SpeedUnitChoice::kMph));
    ASSERT_TRUE(Wait([&] { return CurrentSpeedUnit() == SpeedUnit::kMph; }));
    // The speed is divided by 1.609344 km per mile and rounded with %.0f. For example, 50 km/h
    // gives 31.07, shown as "31 mph".
    EXPECT_EQ(window->ui().info->speedShown(),
              QString::asprintf("%.0f ", kmh / 1.609344) + QStringLiteral("mph"));
    Choose(settings->speedUnitBox(), static_cast<int>(SpeedUnitChoice::kKmh));
    ASSERT_TRUE(Wait([&] { return CurrentSpeedUnit() == SpeedUnit::kKmh; }));
    EXPECT_EQ(window->ui().info->speedShown(),
              QString::asprintf("%.0f ", kmh) + QStringLiteral("km/h"));
    // The last unit chosen, km/h, is the one saved as SPEED_UNIT=kmh.
    EXPECT_NE(IniText().find("SPEED_UNIT=kmh"), std::string::npos) << IniText();
}

}  // namespace
}  // namespace tavrilo
