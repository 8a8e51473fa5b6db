// The settings window and the update check: the switch of the parking-impact class, the version
// line, and the check against an HTTP server of the test's own on 127.0.0.1.

#include <fstream>
#include <map>

#include "maintenance/c_setting_dlg.h"
#include "maintenance/c_update_dialog.h"
#include "maintenance/update_check.h"
#include "tests/support/version_server.h"
#include "tests/ui/main_window_fixture.h"
#include "views/c_g_sensor_dlg.h"
#include "widgets/app_message.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

using namespace windowtest;

using test::VersionServer;

// The two version file names are turned into QStrings here, to serve as keys for the test servers'
// file maps.
const QString kViewerFile = QString::fromLatin1(UpdatePaths::kViewerVersion);
const QString kFirmwareFile = QString::fromLatin1(UpdatePaths::kFirmwareVersion);

TEST(UpdateCheck, VersionFilesFirmwareFormsAndTheMessage) {
    // The version is whatever follows "VER:" up to the end of the body, line break included, and
    // text may come before the marker.
    EXPECT_EQ(VersionFromBody("VER:1.0.1"), QStringLiteral("1.0.1"));
    EXPECT_EQ(VersionFromBody("x VER:1.0.2\r\n"), QStringLiteral("1.0.2\r\n"));
    // An empty body gives an empty version, not a failure. A body without the marker gives
    // nullopt.
    EXPECT_EQ(VersionFromBody(""), QString());  // an empty body counts as read
    EXPECT_EQ(VersionFromBody("1.0.1"), std::nullopt);
    // 300 characters after the marker are refused, while 259 are kept whole.
    EXPECT_EQ(VersionFromBody("VER:" + QByteArray(300, '1')), std::nullopt);
    EXPECT_EQ(VersionFromBody("VER:" + QByteArray(259, '1'))->size(), 259);
    // Leading letters are dropped. The space after "ver" is kept, and anything past the third
    // number is cut off.
    EXPECT_EQ(ReduceFirmware(QStringLiteral("V1.2.5")), QStringLiteral("1.2.5"));
    EXPECT_EQ(ReduceFirmware(QStringLiteral("ver 1.2.5.7b")), QStringLiteral(" 1.2.5"));

    UpdateFindings f;
    f.viewerPage = QStringLiteral("http://h/viewer.html");
    f.firmwarePage = QStringLiteral("http://h/fw.html");
    f.latestViewer = QStringLiteral("1.0.1");
    // A message is built only when something differs; 1.0.1 here matches the viewer's own version,
    // as the settings label shows below.
    EXPECT_EQ(BuildUpdateMessage(f), std::nullopt);  // nothing differs, no card
    // The versions are compared as raw text, so a trailing CRLF alone counts as a newer viewer.
    f.latestViewer = QStringLiteral("1.0.1\r\n");    // a line break differs
    const std::optional<QString> viewer = BuildUpdateMessage(f);
    ASSERT_TRUE(viewer.has_value());
    // UiText(112) is the viewer paragraph and UiText(110) the firmware one, which is left out
    // while the card's firmware is unknown.
    EXPECT_TRUE(viewer->contains(UiText(112)));
    EXPECT_FALSE(viewer->contains(UiText(110)));
    f.latestViewer = QStringLiteral("1.0.1");
    f.cardFirmware = QStringLiteral("1.2.5");
    f.latestFirmware = QStringLiteral("V1.2.5");
    // The firmware versions are compared after reduction, so "V1.2.5" matches the card's 1.2.5.
    EXPECT_EQ(BuildUpdateMessage(f), std::nullopt);  // the same firmware once reduced
    f.latestFirmware = QStringLiteral("1.3.0");
    EXPECT_TRUE(BuildUpdateMessage(f)->contains(UiText(110)));
    // Without a viewer version, nothing is built, even though the firmware differs.
    f.latestViewer.reset();
    EXPECT_EQ(BuildUpdateMessage(f), std::nullopt);  // no viewer file: nothing at all
    // What the server sends stays text; the program's two pages are the only links.
    f.latestViewer = QStringLiteral("<a href=\"file:///etc/passwd\">x</a><img src=x onerror=y>");
    const QString marked = *BuildUpdateMessage(f);
    EXPECT_EQ(marked.count(QStringLiteral("<a ")), 2);
    EXPECT_EQ(marked.count(QStringLiteral("<img")), 0);
    EXPECT_TRUE(marked.contains(QStringLiteral("&lt;img src=x onerror=y&gt;")));
    // Adding 1200 digits pushes the whole message past 1300 characters, and then no message is
    // built at all.
    f.latestViewer = QString(1200, QLatin1Char('9'));
    EXPECT_EQ(BuildUpdateMessage(f), std::nullopt);  // past 1300 characters

    // Only the scheme, host and port are kept. A file URL or an empty string yields no base.
    EXPECT_EQ(UpdateServerBase("http://example.test:8080/x/"),
              QStringLiteral("http://example.test:8080"));
    EXPECT_EQ(UpdateServerBase("file:///etc"), std::nullopt);
    EXPECT_EQ(UpdateServerBase(""), std::nullopt);
    std::vector<QUrl> opened;
    auto open = [&](const QUrl& u) { opened.push_back(u); };
    // Only the web link reaches the callback; file and javascript URLs are refused before it is
    // called.
    EXPECT_FALSE(OpenWebLink(QUrl(QStringLiteral("file:///etc/passwd")), open));
    EXPECT_FALSE(OpenWebLink(QUrl(QStringLiteral("javascript:alert(1)")), open));
    EXPECT_TRUE(OpenWebLink(QUrl(QStringLiteral("https://h/viewer.html")), open));
    EXPECT_EQ(opened.size(), 1u);
}

class Maintenance : public MainWindow {
  protected:
    // A window whose update server is `server`, its links recorded.
    void MakeWithServer(const std::string& server, int timeoutMs = 3000) {
        // The server setting has to be written before Make, so the window reads it when it starts.
        std::ofstream(folder / "Default_Folder.ini") << "[UPDATE]\r\nSERVER=" << server << "\r\n";
        Make(true, [&](MainWindowOptions& o) {
            // Links are recorded instead of being opened.
            o.openLink = [this](const QUrl& u) { links.push_back(u); };
            o.updateTimeoutMs = timeoutMs;
        });
    }
    std::vector<QUrl> links;
};

TEST_F(Maintenance, TheCheckRunsOnceWhenTheMapIsReadyAndOffersTheViewer) {
    VersionServer server({{kViewerFile, "VER:1.0.2"}});
    MakeWithServer(server.base());
    // Offline: the map never gets ready and nothing is asked.
    ASSERT_TRUE(LetPageRefresh(1));
    EXPECT_FALSE(window->maintenance().checker->started());
    EXPECT_EQ(server.requests, 0);
    PostAppMessage(window.get(), UWM_MAP_READY);
    // The message is posted twice, but the check starts only once.
    PostAppMessage(window.get(), UWM_MAP_READY);
    ASSERT_TRUE(Wait([&] { return window->maintenance().updateWindow.data() != nullptr; }));
    // One request means only the viewer file was fetched; nothing is asked about firmware while no
    // card is loaded.
    EXPECT_EQ(server.requests, 1);  // once, and no firmware without a card
    CUpdateDialog* d = window->maintenance().updateWindow.data();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("ソフトの更新情報"));
    EXPECT_TRUE(d->textLabel()->text().contains(QStringLiteral("1.0.2")));
    Shot("update-window");
    if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
        d->grab().save(QString::fromStdString(std::string(dir) + "/update-window.png"));
    }
    // A link to the viewer page on the server is passed on. The file URL after it is refused.
    emit d->textLabel()->linkActivated(QString::fromStdString(server.base()) +
                                       QLatin1String(UpdatePaths::kViewerPage));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].path(), QLatin1String(UpdatePaths::kViewerPage));
    emit d->textLabel()->linkActivated(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(links.size(), 1u);
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    // Closing destroys the window, so the guarded pointer goes null.
    EXPECT_TRUE(Wait([&] { return window->maintenance().updateWindow.data() == nullptr; }));
}

// The first server reports the current version. The second holds only the firmware file. Neither
// leads to an update window.
TEST_F(Maintenance, NothingIsShownWhenTheViewerIsCurrentOrItsFileIsMissing) {
    VersionServer current({{kViewerFile, "VER:1.0.1"}});
    MakeWithServer(current.base());
    PostAppMessage(window.get(), UWM_MAP_READY);
    ASSERT_TRUE(Wait([&] { return window->maintenance().checker->Finished(); }));
    ASSERT_TRUE(LetPageRefresh(1));
    EXPECT_EQ(window->maintenance().updateWindow.data(), nullptr);
    window.reset();
    VersionServer missing({{kFirmwareFile, "VER:9.9.9"}});
    MakeWithServer(missing.base());
    PostAppMessage(window.get(), UWM_MAP_READY);
    ASSERT_TRUE(Wait([&] { return window->maintenance().checker->Finished(); }));
    ASSERT_TRUE(LetPageRefresh(1));
    EXPECT_EQ(window->maintenance().updateWindow.data(), nullptr);
}

TEST_F(Maintenance, AServerThatNeverAnswersDoesNotHoldUpTheWindow) {
    // The viewer file is served as "hang", and the check is given a 500 ms timeout.
    VersionServer server({{kViewerFile, "hang"}});
    MakeWithServer(server.base(), 500);
    PostAppMessage(window.get(), UWM_MAP_READY);
    QApplication::processEvents();
    // The window goes on while the check waits.
    const auto start = std::chrono::steady_clock::now();
    // A click on the size button must be handled within 400 ms while the check is still waiting.
    QTest::mouseClick(window->ui().sizeButton, Qt::LeftButton);
    EXPECT_EQ(window->display().layout, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    // The check has to finish by itself after its timeout, and then no window is shown.
    ASSERT_TRUE(
        Wait([&] { return window->maintenance().checker->Finished(); }, std::chrono::seconds(10)));
    EXPECT_EQ(window->maintenance().updateWindow.data(), nullptr);
}

TEST_F(Maintenance, TheSettingsSwitchTakesParkingImpactsOutOfTheJumps) {
    // A single generated recording is opened as a file source, so its event points can be read
    // off.
    const fs::path file = Recording("002_100000_G.MP4",
                                    "--size 128 --seconds 6 --kind G "
                                    "--event 2:D2 --event 4:X");
    Make(true, [&](MainWindowOptions& o) {
        o.source = file.string();
        o.sourceKind = SourceKind::kFile;
    });
    ASSERT_TRUE(Wait([&] { return window->flow().loaded(); }));
    // The classes of all event points, sorted, so the lists before and after can be compared.
    auto classes = [&] {
        std::vector<int> c;
        for (const EventPoint& e : window->events().points()) {
            c.push_back(e.cls);
        }
        std::sort(c.begin(), c.end());
        return c;
    };
    const std::vector<int> before = classes();
    // The recording must hold an event of class 5 for the switch to have any effect.
    ASSERT_NE(std::find(before.begin(), before.end(), 5), before.end()) << before.size();
    CSettingDlg* settings = window->maintenance().settingsWindow;
    EXPECT_FALSE(settings->isVisible());
    // Bar button 14 shows the settings window, which exists hidden from the start.
    QTest::mouseClick(window->ui().barButton(14), Qt::LeftButton);
    ASSERT_TRUE(settings->isVisible());
    EXPECT_TRUE(settings->parkingImpactSwitch()->isChecked());  // on at first
    EXPECT_TRUE(settings->versionLabel()->text().startsWith(QStringLiteral("version 1.0.1\n")));
    if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
        settings->grab().save(QString::fromStdString(std::string(dir) + "/settings-window.png"));
    }
    QTest::mouseClick(settings->parkingImpactSwitch(), Qt::LeftButton);
    // Turning the switch off clears class 5 both on the map and among the enabled classes of the
    // graph.
    ASSERT_TRUE(Wait([&] { return window->ui().graph->classes().onMap[5] == 0; }));
    EXPECT_EQ(window->ui().graph->classes().enabled[5], 0);
    const std::vector<int> after = classes();
    EXPECT_EQ(std::find(after.begin(), after.end(), 5), after.end());
    // Exactly one point, the class-5 one, leaves the list.
    EXPECT_EQ(after.size(), before.size() - 1);
    // Closed with its button it hides, and comes back as it was.
    QTest::mouseClick(settings->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(settings->isVisible());
    QTest::mouseClick(window->ui().barButton(14), Qt::LeftButton);
    EXPECT_TRUE(settings->isVisible());
    // The window is hidden, not rebuilt, so the switch keeps its off state.
    EXPECT_FALSE(settings->parkingImpactSwitch()->isChecked());
}

}  // namespace
}  // namespace tavrilo
