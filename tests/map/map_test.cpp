// The map: the host's data for the page, the page's own logic running in the real page under
// QtWebEngine, and the whole road with a tile server of the test's own on 127.0.0.1 that comes
// and goes.

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QWindow>
#include <array>
#include <chrono>
#include <fstream>
#include <set>

#include "files/c_filer_container_dlg.h"
#include "map/c_google_map_dlg_wrap.h"
#include "map/c_json_holder.h"
#include "map/map_data.h"
#include "map/tile_store.h"
#include "map/tile_worker.h"
#include "tests/support/tile_server.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/child_windows/c_movie_dialog.h"
#include "views/c_g_sensor_dlg.h"
#include "views/c_info_dlg.h"
#include "widgets/c_logo_dlg.h"

namespace tavrilo {
namespace {

using namespace windowtest;
using test::TileServer;

TEST(MapData, JsonHolderMessagesAndTrackArrays) {
    CJsonHolder json;
    json.Parse(QString());
    EXPECT_EQ(json.size(), 0u);
    json.Parse(QStringLiteral("junk {\"b\":\"x,y\", \"a\" : \"1\",\"a\":\"2\"} tail"));
    EXPECT_EQ(json.size(), 2u);
    EXPECT_EQ(json.Value(QStringLiteral("b")), QStringLiteral("xy"));  // the comma is dropped
    EXPECT_EQ(json.Value(QStringLiteral("a")), QStringLiteral("2"));   // the later one wins
    EXPECT_EQ(json.Value(QStringLiteral("c")), QString());
    // The last entry of the object carries no separator.
    EXPECT_EQ(json.Serialise(), QStringLiteral("{\"a\":\"2\"\"b\":\"xy\",}"));
    EXPECT_EQ(MapUpdateMessage(35.5, 139.25, QStringLiteral("pause")),
              QStringLiteral("{\"map_lat\":\"35.500000\",\"map_lng\":\"139.250000\","
                             "\"map_status\":\"pause\",\"val_command\":\"update\","
                             "\"val_end\":\"\"}"));

    std::vector<GpsSample> track(3);
    track[0] = {0, 0, 1, -1, 35.1, 139.1, 10, 0, {}};
    track[1] = {1, 3, 0, -1, 99, 99, 0, 0, {}};  // no fix: left out
    track[2] = {2, 6, 1, -1, 35.2, 139.2, 12, 0, {}};
    const QVariantList a = MapTrackArray(track);
    ASSERT_EQ(a.size(), 7);
    EXPECT_DOUBLE_EQ(a[3].toDouble(), 35.2);
    EXPECT_EQ(a[5].toInt(), 6);  // frames may have gaps
    EXPECT_EQ(a[6].toInt(), 6);  // the number of values before the count
    EXPECT_EQ(MapTrackArray({}), QVariantList{0});

    EXPECT_EQ(MarkName(0), QStringLiteral("急加速"));
    EXPECT_EQ(MarkName(13), QStringLiteral("ドライブサポート　急ブレーキ"));
    EXPECT_EQ(MarkName(14), QString());
    EXPECT_EQ(MarkIcon(7), 216);
    EXPECT_EQ(RcString(100000), QString());
    EXPECT_EQ(TrackResetScripts(3).last(), QStringLiteral("orbitgrplist.CreateGridLine(3)"));
}

class MapWindow : public MainWindow {
  protected:
    // The map's options for a test: its own tile address and check, its own cache folder.
    MapOptions TestMap(const QString& tiles, const QString& check) {
        MapOptions map;
        map.tiles = tiles;
        map.check = check;
        map.attribution = QStringLiteral("test tiles");
        map.recheckMs = 300;
        map.cacheFolder = QString::fromStdString((folder / "map-tiles").string());
        return map;
    }
    // Whether the screen shows `colour` in the map's place, away from the track (drawn at the
    // centre) and the banner (at the top).
    bool MapShows(QColor colour) {
        QWidget* place = window->ui().mapWrap->widget();
        const QPoint probe =
            place->mapToGlobal(QPoint(place->width() / 5, place->height() * 4 / 5));
        return Wait([&] {
            const QImage screen = QGuiApplication::primaryScreen()
                                      ->grabWindow(0, probe.x(), probe.y(), 1, 1)
                                      .toImage();
            return screen.pixelColor(0, 0) == colour;
        });
    }
    // Waits until the page is ready with the drive drawn and some tiles loaded.
    bool WaitForDrawnMap() {
        return Wait([&] {
            const QJsonObject s = State();
            return window->ui().map->isVisible() && s.value(QStringLiteral("ready")).toBool() &&
                   !s.value(QStringLiteral("group")).toArray().isEmpty() &&
                   s.value(QStringLiteral("tiles")).toInt() > 0;
        });
    }
    // A port that is free now and stays unanswered.
    static quint16 FreePort() {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        return probe.serverPort();
    }
    // Runs `script` in the page and waits for its value.
    QVariant Page(const QString& script) {
        QVariant value;
        bool done = false;
        window->ui().mapWrap->Evaluate(script, [&](const QVariant& v) {
            value = v;
            done = true;
        });
        Wait([&] { return done; }, std::chrono::seconds(10));
        return value;
    }
    QJsonObject State() {
        return QJsonDocument::fromJson(
                   Page(QStringLiteral("JSON.stringify(PageState())")).toString().toUtf8())
            .object();
    }
};

TEST_F(MapWindow, ThePagesOwnLogicInTheRealPage) {
    Make();
    ASSERT_TRUE(Wait([&] {
        return Page(QStringLiteral("typeof GetOrbitGroupOf")).toString() ==
               QStringLiteral("function");
    }));
    auto runs = [&](const char* points) {
        return Page(QStringLiteral("GetOrbitGroupOf(%1).length").arg(QLatin1String(points)))
            .toInt();
    };
    EXPECT_EQ(runs("[[35,139],[35.002,139],[35.004,139]]"), 3);  // one point a run
    EXPECT_EQ(runs("[[35,139],[35.001,139],[35.002,139]]"), 1);
    EXPECT_EQ(runs("[[60,10],[60,10.0025],[60,10.005]]"), 1);  // 0.0025 x cos 60 degrees
    EXPECT_EQ(runs("[]"), 0);
    auto at = [&](int n) {
        return Page(QStringLiteral("IndexFor({JpgNumList:[10,20,30]}, %1)").arg(n)).toInt();
    };
    EXPECT_EQ(at(5), 0);   // before the track: its first point
    EXPECT_EQ(at(35), 2);  // after it: its last
    EXPECT_EQ(at(20), 0);  // at point 1: the point before it
    EXPECT_EQ(at(25), 1);
    // Offline: nothing is loaded, and the host's position index starts at 0.
    EXPECT_FALSE(State().value(QStringLiteral("ready")).toBool());
    EXPECT_EQ(window->ui().mapWrap->host().JS2C_GetRelJpgNum(), QStringLiteral("0"));
    EXPECT_EQ(window->ui().mapWrap->host().TestMethod(QStringLiteral("x"), 7),
              QStringLiteral("TestMethod(x, 7) called.\n"));
}

TEST_F(MapWindow, TheMapComesWithItsServerAndGoesWithIt) {
    // A port that is free now and stays unanswered until the server starts on it.
    const quint16 port = FreePort();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const fs::path file =
        Recording("003_100000_G.MP4", "--size 256 --seconds 20 --kind G --event 5:X --event 12:Y");
    Make(true, [&](MainWindowOptions& o) {
        o.map = TestMap(base + QStringLiteral("/{z}/{x}/{y}.png"), base + QStringLiteral("/"));
        o.source = file.string();
        o.sourceKind = SourceKind::kFile;
    });
    ASSERT_TRUE(Wait([&] { return window->flow().loaded(); }));
    // Offline at start: the logo with its no-connection picture once the check is active.
    EXPECT_TRUE(Wait([&] { return window->ui().logo->wanted(); }));
    EXPECT_FALSE(window->ui().map->isVisible());
    EXPECT_FALSE(State().value(QStringLiteral("ready")).toBool());

    TileServer server;
    ASSERT_TRUE(server.Listen(port));
    ASSERT_TRUE(Wait([&] { return window->ui().map->isVisible(); }));
    ASSERT_TRUE(Wait([&] {
        const QJsonObject s = State();
        return s.value(QStringLiteral("ready")).toBool() &&
               !s.value(QStringLiteral("group")).toArray().isEmpty() &&
               !s.value(QStringLiteral("markers")).toArray().isEmpty();
    }));
    EXPECT_FALSE(window->ui().logo->wanted());
    EXPECT_TRUE(window->ui().mapWrap->pageReady());
    EXPECT_EQ(State().value(QStringLiteral("markers")).toArray().size(), 2);
    // Half way: blue behind the marker, red ahead.
    window->refresh().SeekTo(GetEngineOps().GetFrameCount(&window->engine()) / 2);
    ASSERT_TRUE(Wait([&] {
        const QJsonObject s = State();
        return !s.value(QStringLiteral("travelled")).toArray().isEmpty() &&
               !s.value(QStringLiteral("ahead")).toArray().isEmpty();
    }));
    const QJsonObject s = State();
    EXPECT_EQ(s.value(QStringLiteral("travelled")).toArray()[0].toObject()["colour"].toString(),
              QStringLiteral("#0000FF"));
    EXPECT_EQ(s.value(QStringLiteral("ahead")).toArray()[0].toObject()["colour"].toString(),
              QStringLiteral("#FF0000"));
    EXPECT_TRUE(Wait([&] { return server.tiles_asked > 0; }));
    // The page lies in the map's place, in a native window of its own: the main window stays
    // a raster window, not composed with OpenGL on every repaint of its panels.
    QWidget* place = window->ui().mapWrap->widget();
    QWidget* page = window->ui().mapWrap->view();
    const auto pageInPlace = [&] {
        return Wait([&] {
            return page->isVisible() && QRect(page->mapToGlobal(QPoint(0, 0)), page->size()) ==
                                            QRect(place->mapToGlobal(QPoint(0, 0)), place->size());
        });
    };
    EXPECT_TRUE(pageInPlace());
    EXPECT_EQ(window->windowHandle()->surfaceType(), QSurface::RasterSurface);
    // On the screen: the test tiles' colour, and no offline banner.
    EXPECT_TRUE(MapShows(QColor(0xe8, 0xe4, 0xd8)));
    EXPECT_FALSE(State().value(QStringLiteral("offline")).toBool());
    // Paused, the page's own refresh leaves the marker; the host's explicit move does not.
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_EQ(window->engine().PlayState, MovieState::kPaused);
    // The page learns the state with its next refresh (once a second).
    ASSERT_TRUE(Wait([&] {
        return Page(QStringLiteral("document.getElementById('map_status').value")).toString() ==
               QStringLiteral("pause");
    }));
    ASSERT_TRUE(LetPageRefresh(1));
    const int before = State().value(QStringLiteral("lastJpgNum")).toInt();
    window->ui().mapWrap->SetPositionIndex(before + 150);
    ASSERT_TRUE(LetPageRefresh(2));  // the paused page leaves the marker
    EXPECT_EQ(State().value(QStringLiteral("lastJpgNum")).toInt(), before);
    window->ui().mapWrap->MoveMarker();
    EXPECT_TRUE(
        Wait([&] { return State().value(QStringLiteral("lastJpgNum")).toInt() == before + 150; }));
    // A clicked marker, here in the southern hemisphere, seeks the video there.
    Page(
        QStringLiteral("cplist.AddCrashPos(0,0,0,0,0,0,77,-33.9,151.2,1,0,0);"
                       "cplist.SetCrashPos(cplist.markers.length - 1); 1"));
    EXPECT_TRUE(Wait([&] { return window->ui().seek->pos() == 77; }));
    // The page stays the page, and its zoom stays with a resize.
    Page(QStringLiteral("location.href = 'http://127.0.0.1:9/elsewhere'; 1"));
    ASSERT_TRUE(LetPageRefresh(2));  // the page goes on refreshing
    auto* view = qobject_cast<QWebEngineView*>(window->ui().mapWrap->view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->url(), QUrl(QStringLiteral("qrc:/map/map.html")));
    view->resize(300, 300);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 0.65);
    view->resize(386, 405);
    QTest::keyClick(window.get(), Qt::Key_Space);  // the marker moves with the video
    ASSERT_TRUE(LetPageRefresh(2));
    Shot("map-playing");
    // The wide panorama moves the map to its own frame, and back.
    window->layout().SetProjection(4, true);
    ASSERT_TRUE(window->display().wide);
    EXPECT_EQ(place->window(), static_cast<QWidget*>(window->ui().mapFrame));
    EXPECT_TRUE(pageInPlace());
    Shot("map-wide");
    window->layout().SetProjection(2, true);
    ASSERT_FALSE(window->display().wide);
    EXPECT_EQ(place->window(), static_cast<QWidget*>(window.get()));
    EXPECT_TRUE(pageInPlace());

    // The server goes: the tiles seen are kept, so the map stays, under the offline banner.
    server.Close();
    EXPECT_TRUE(Wait([&] { return State().value(QStringLiteral("offline")).toBool(); }));
    // The window asks for the kept tiles on a clock of its own: it may show the logo until the
    // answer comes.
    EXPECT_TRUE(
        Wait([&] { return window->ui().map->isVisible() && !window->ui().logo->wanted(); }));
}

// A drive viewed once with a connection shows again without one: the tiles come from the
// cache (the tile server still runs but is not asked), the route is drawn on them, and a small
// banner says the map is offline.
TEST_F(MapWindow, ADriveSeenOnceShowsOfflineFromTheCache) {
    const fs::path file = Recording("003_100000_G.MP4", "--size 256 --seconds 10 --event 5:X");
    const QColor colour(0x9c, 0xc8, 0xe6);
    TileServer server(colour);
    ASSERT_TRUE(server.Listen());
    const auto start = [&](const QString& check) {
        Make(true, [&](MainWindowOptions& o) {
            o.map = TestMap(server.tiles(), check);
            o.source = file.string();
            o.sourceKind = SourceKind::kFile;
        });
    };
    start(server.base() + QStringLiteral("/"));
    ASSERT_TRUE(WaitLoaded());
    ASSERT_TRUE(WaitForDrawnMap());
    EXPECT_TRUE(MapShows(colour));
    EXPECT_FALSE(State().value(QStringLiteral("offline")).toBool());
    const int asked = server.tiles_asked;
    EXPECT_GT(asked, 0);
    EXPECT_EQ(window->ui().mapWrap->tiles().fetches(), asked);
    window.reset();

    // The next start: the connection check fails.
    start(QStringLiteral("http://127.0.0.1:%1/").arg(FreePort()));
    ASSERT_TRUE(WaitLoaded());
    ASSERT_TRUE(WaitForDrawnMap());
    EXPECT_FALSE(window->ui().mapWrap->connected());
    EXPECT_TRUE(State().value(QStringLiteral("offline")).toBool());
    EXPECT_FALSE(window->ui().logo->wanted());
    EXPECT_TRUE(MapShows(colour));
    // The route in its colour on the map, read from the screen around the marker.
    QWidget* place = window->ui().mapWrap->widget();
    const QImage map =
        QGuiApplication::primaryScreen()
            ->grabWindow(0, place->mapToGlobal(QPoint(0, 0)).x(),
                         place->mapToGlobal(QPoint(0, 0)).y(), place->width(), place->height())
            .toImage();
    int routePixels = 0;
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) {
            const QColor c = map.pixelColor(x, y);
            routePixels += (c.red() > 200 && c.green() < 150 && c.blue() < 150) ||
                                   (c.blue() > 200 && c.red() < 100 && c.green() < 100)
                               ? 1
                               : 0;
        }
    }
    EXPECT_GT(routePixels, 20);
    Shot("map-offline-from-cache");
    EXPECT_EQ(server.tiles_asked, asked);
    EXPECT_EQ(window->ui().mapWrap->tiles().fetches(), 0);
}

// An MBTiles file made here from the drive's own tiles draws the map with no server at all;
// one that cannot be read says so and leaves the logo.
TEST_F(MapWindow, ATileFileDrawsTheMapWithoutAnyServer) {
    const fs::path file = Recording("003_100000_G.MP4", "--size 256 --seconds 10 --event 5:X");
    // The drive's tiles at the map's zoom, with a margin of three on every side.
    Make(true, [&](MainWindowOptions& o) {
        o.source = file.string();
        o.sourceKind = SourceKind::kFile;
    });
    ASSERT_TRUE(WaitLoaded());
    const std::vector<TileKey> route = RouteTiles(window->flow().recording()->gps, 16);
    ASSERT_FALSE(route.empty());
    window.reset();
    const QColor colour(0xd8, 0xb8, 0xe8);
    const QByteArray png = test::PlainTilePng(colour);
    std::vector<std::pair<TileKey, QByteArray>> tiles;
    std::set<std::pair<int, int>> done;
    for (const TileKey& k : route) {
        for (int dx = -3; dx <= 3; ++dx) {
            for (int dy = -3; dy <= 3; ++dy) {
                if (done.insert({k.x + dx, k.y + dy}).second) {
                    tiles.push_back({{16, k.x + dx, k.y + dy}, png});
                }
            }
        }
    }
    const QString path = QString::fromStdString((folder / "town.mbtiles").string());
    ASSERT_TRUE(test::WriteMbTiles(path, tiles, QStringLiteral("town survey")));

    const auto start = [&](const QString& mbtiles) {
        Make(true, [&](MainWindowOptions& o) {
            o.map = TestMap(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"),
                            QStringLiteral("http://127.0.0.1:9/"));
            o.map->mbtiles = mbtiles;
            o.source = file.string();
            o.sourceKind = SourceKind::kFile;
        });
    };
    start(path);
    ASSERT_TRUE(WaitLoaded());
    ASSERT_TRUE(WaitForDrawnMap());
    EXPECT_TRUE(MapShows(colour));
    EXPECT_FALSE(State().value(QStringLiteral("offline")).toBool());
    EXPECT_TRUE(
        Page(QStringLiteral("document.querySelector('.leaflet-control-attribution').textContent"))
            .toString()
            .contains(QStringLiteral("town survey")));
    EXPECT_EQ(window->ui().mapWrap->connection().asked(), 0u);  // no network at all
    EXPECT_EQ(window->ui().mapWrap->tiles().fetches(), 0);
    EXPECT_TRUE(errors.empty());
    Shot("map-from-tile-file");
    // A recording without fixes: a check finds no tiles, and is asked again once a recording
    // with fixes comes.
    const RecordingData shown = window->flow().recording();
    auto withoutFixes = std::make_shared<RecordingSnapshot>(*shown);
    withoutFixes->gps.clear();
    window->ui().mapWrap->SetRecording(withoutFixes);
    EXPECT_FALSE(window->ui().mapWrap->MapAvailable());
    window->ui().mapWrap->SetRecording(shown);
    EXPECT_TRUE(Wait([&] { return window->ui().mapWrap->MapAvailable(); }));
    window.reset();

    // Not a tile file: the message, and the logo where the map would be.
    const fs::path junk = folder / "junk.mbtiles";
    std::ofstream(junk) << std::string(4096, 'x');
    start(QString::fromStdString(junk.string()));
    ASSERT_TRUE(WaitLoaded());
    ASSERT_TRUE(Wait([&] { return !errors.empty(); }));
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("地図ファイルを読み込めません。\n")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("junk.mbtiles")));
    EXPECT_TRUE(Wait([&] { return window->ui().logo->wanted(); }));
    ASSERT_TRUE(LetPageRefresh(2));  // the page's checks go on: still no map
    EXPECT_FALSE(window->ui().map->isVisible());
    EXPECT_EQ(errors.size(), 1u);
}

// The sample card's impact in the whole window, with tiles of the test's own: the graph shows
// the trace and the impact's mark, the panel's speed falls while it plays through the hard
// brake, and the map draws the drive. TAVRILO_SAMPLE_CARD names a card to use instead of a
// small one written here (the README's picture comes from the full-size card).
TEST_F(MapWindow, TheSampleCardsImpactWithTheTraceTheSpeedAndTheRoute) {
    fs::path card = folder / "card";
    if (const char* given = std::getenv("TAVRILO_SAMPLE_CARD")) {
        card = given;
    } else {
        const auto r = RunCommand(std::string(TAVRILO_GEN) + " card " + Quote(card) +
                                  " --town --size 96 --no-audio");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    fs::path impact;
    for (const auto& e : fs::directory_iterator(card / "20260601_002")) {
        if (e.path().filename().string().ends_with("_G.MP4")) {
            impact = e.path();
        }
    }
    ASSERT_FALSE(impact.empty());
    TileServer server;
    ASSERT_TRUE(server.Listen());
    Make(true, [&](MainWindowOptions& o) {
        o.map = TestMap(server.tiles(), server.base() + QStringLiteral("/"));
        o.map->recheckMs = 30000;
        o.source = card.string();
        o.sourceKind = SourceKind::kCard;
    });
    ASSERT_TRUE(WaitLoaded());
    // The second folder, then its impact recording, as a user picks them.
    CFilerContainerDlg* files = window->ui().files;
    QTreeWidget* tree = files->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(1)).center());
    ASSERT_TRUE(Wait([&] { return files->rows().size() == 3 && window->flow().loaded(); }));
    files->SelectRow(2);
    ASSERT_TRUE(Wait([&] { return window->engine().Track.Path == impact.string(); }));
    ASSERT_TRUE(WaitLoaded());
    window->layout().SetProjection(3, false);  // the sphere

    // The graph: trace bars of all three axes and one front-back impact mark.
    CGSensorDlg* graph = window->ui().graph;
    ASSERT_TRUE(Wait([&] { return !graph->lastMarks().empty(); }));
    EXPECT_EQ(graph->lastMarks().size(), 1u);
    EXPECT_EQ(graph->lastMarks()[0].code, 0);
    const QImage drawn = graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::array<std::set<int>, 3> columns;  // x of the bars, per axis colour (green, red, blue)
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = graph->leftMargin(); x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            if (c.green() == 255 && c.red() < 200) {
                columns[0].insert(x);
            } else if (c.red() == 255 && c.green() < 200) {
                columns[1].insert(x);
            } else if (c.blue() == 255 && c.red() < 255) {
                columns[2].insert(x);
            }
        }
    }
    EXPECT_GT(columns[0].size(), 10u);
    EXPECT_FALSE(columns[1].empty());  // a corner
    EXPECT_GT(columns[2].size(), 10u);

    // Played from two seconds before the impact: town speed, then the hard brake to a stand.
    ASSERT_EQ(window->events().points().size(), 1u);
    window->refresh().SeekTo(window->events().points()[0].index - 60);
    ASSERT_TRUE(Wait([&] { return window->ui().info->values().speedKmh >= 30; }));
    std::set<int> speeds;
    QTest::keyClick(window.get(), Qt::Key_Space);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until && window->ui().info->values().speedKmh != 0) {
        ASSERT_TRUE(LetTicksPass(1));
        speeds.insert(static_cast<int>(window->ui().info->values().speedKmh));
    }
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_GE(speeds.size(), 4u);
    EXPECT_EQ(window->ui().info->values().speedKmh, 0);

    // The drive on the map, and the picture of it all.
    EXPECT_TRUE(Wait(
        [&] {
            const QJsonObject s = State();
            return s.value(QStringLiteral("ready")).toBool() &&
                   !s.value(QStringLiteral("travelled")).toArray().isEmpty();
        },
        std::chrono::seconds(15)));
    Shot("sample-card-impact");
}

}  // namespace
}  // namespace tavrilo
