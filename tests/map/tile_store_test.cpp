// The map's tiles without a page: the grid arithmetic, the cache's freshness rules, the disk
// cache and its bound, MBTiles files made here with Qt SQL, the tile addresses of the page,
// and the worker against a tile server of the test's own.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <optional>

#include "map/tile_scheme.h"
#include "map/tile_store.h"
#include "map/tile_worker.h"
#include "tests/support/tile_server.h"
#include "tests/support/wait.h"

namespace tavrilo {
namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;
constexpr qint64 kWeek = kTileMinimumLifetime;

QByteArray Png(QColor colour) {
    return test::PlainTilePng(colour, 4);
}

TEST(TileGrid, TilesUnderPointsAndRoutes) {
    // Tokyo station at zoom 16, and the grid's corners.
    EXPECT_EQ(TileAt(35.681236, 139.767125, 16), (TileKey{16, 58211, 25806}));
    EXPECT_EQ(TileAt(0, 0, 1), (TileKey{1, 1, 1}));
    EXPECT_EQ(TileAt(85.05, -180, 2), (TileKey{2, 0, 0}));
    EXPECT_EQ(TileAt(-85.05, 180, 2), (TileKey{2, 3, 3}));     // the east edge stays on the grid
    EXPECT_EQ(TileAt(-33.9, 151.2, 16)->y > (1 << 15), true);  // south of the equator
    EXPECT_FALSE(TileAt(89.9, 0, 16));                         // past the square
    EXPECT_FALSE(TileAt(std::nan(""), 0, 16));

    std::vector<GpsSample> route(4);
    route[0] = {0, 0, 1, -1, 35.681236, 139.767125, 0, 0, {}};
    route[1] = {1, 3, 1, -1, 35.681300, 139.767200, 0, 0, {}};  // the same tile
    route[2] = {2, 6, 0, -1, 10, 10, 0, 0, {}};                 // no fix
    route[3] = {3, 9, 1, -1, 35.69, 139.79, 0, 0, {}};
    const std::vector<TileKey> tiles = RouteTiles(route, 16);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0], (TileKey{16, 58211, 25806}));
    EXPECT_TRUE(RouteTiles({}, 16).empty());
}

TEST(TileGrid, ImageTypesAndThePagesAddresses) {
    EXPECT_EQ(TileImageType(Png(Qt::red)), QByteArray("image/png"));
    EXPECT_EQ(TileImageType(QByteArray("\xff\xd8\xff\xe0xxxx", 8)), QByteArray("image/jpeg"));
    EXPECT_EQ(TileImageType("RIFF0000WEBPVP8 "), QByteArray("image/webp"));
    EXPECT_EQ(TileImageType("<html>busy</html>"), QByteArray());  // an error page is no tile
    EXPECT_EQ(TileImageType({}), QByteArray());

    EXPECT_EQ(TileSchemeTemplate(), QStringLiteral("tavrilo-tile:/{z}/{x}/{y}"));
    EXPECT_EQ(ParseTileUrl(QUrl(QStringLiteral("tavrilo-tile:/16/58211/25806"))),
              (TileKey{16, 58211, 25806}));
    for (const char* bad :
         {"tavrilo-tile:/16/58211", "tavrilo-tile:/3/8/1", "tavrilo-tile:/a/1/1",
          "tavrilo-tile:/25/0/0", "tavrilo-tile:/1/-1/0", "http://127.0.0.1/16/1/1"}) {
        EXPECT_FALSE(ParseTileUrl(QUrl(QString::fromLatin1(bad)))) << bad;
    }
}

TEST(TileLifetimeRules, TheServersHeadersWithAWeeksMinimum) {
    EXPECT_EQ(LifetimeOf({}, kWeek).seconds, kWeek);
    EXPECT_EQ(LifetimeOf({{"Cache-Control", "max-age=60"}}, kWeek).seconds, kWeek);
    EXPECT_EQ(LifetimeOf({{"cache-control", "public, MAX-AGE=1209600"}}, kWeek).seconds, 1209600);
    // Expires counts from the server's Date; max-age wins over it.
    const Headers expires = {{"Date", "Sun, 13 Dec 2026 10:00:00 GMT"},
                             {"Expires", "Sun, 27 Dec 2026 10:00:00 GMT"}};
    EXPECT_EQ(LifetimeOf(expires, kWeek).seconds, 14 * 24 * 3600);
    Headers both = expires;
    both.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=864000")));
    EXPECT_EQ(LifetimeOf(both, kWeek).seconds, 864000);
    EXPECT_FALSE(LifetimeOf({{"Cache-Control", "no-store"}}, kWeek).storable);
    EXPECT_TRUE(LifetimeOf({{"Cache-Control", "no-cache"}}, kWeek).storable);
    EXPECT_EQ(LifetimeOf({{"Cache-Control", "max-age=junk"}}, 5).seconds, 5);
}

TEST(TileCacheFile, KeepsRevalidatesAndDropsTheOldestPastItsBound) {
    QTemporaryDir dir;
    const QString source = QStringLiteral("http://a/{z}/{x}/{y}.png");
    const QByteArray a = Png(Qt::red);
    QByteArray b = a;  // of the same size
    b[b.size() - 1] = 0;
    const qint64 tileBytes = a.size();
    {
        TileCache cache;
        ASSERT_TRUE(cache.Open(dir.path() + QStringLiteral("/deep/folder"), tileBytes * 3));
        EXPECT_FALSE(cache.Find(source, {16, 1, 2}));
        for (int i = 0; i < 3; ++i) {
            cache.Put(source, {16, i, 0}, {a, "image/png", 100 + i, 200 + i, "\"t\"", "Mon"});
        }
        const auto found = cache.Find(source, {16, 1, 0});
        ASSERT_TRUE(found);
        EXPECT_EQ(found->data, a);
        EXPECT_EQ(found->expires, 201);
        EXPECT_EQ(found->etag, QByteArray("\"t\""));
        EXPECT_FALSE(cache.Find(QStringLiteral("http://b/{z}/{x}/{y}.png"), {16, 1, 0}));
        // A fourth tile: the oldest goes, whatever its place.
        cache.Put(source, {16, 9, 9}, {b, "image/png", 150, 250, {}, {}});
        EXPECT_EQ(cache.count(), 3);
        EXPECT_FALSE(cache.Find(source, {16, 0, 0}));
        EXPECT_TRUE(cache.Find(source, {16, 9, 9}));
        EXPECT_LE(cache.bytes(), tileBytes * 3);
        // Replacing a tile counts its bytes once.
        cache.Put(source, {16, 9, 9}, {b, "image/png", 160, 260, {}, {}});
        EXPECT_EQ(cache.count(), 3);
        cache.Refresh(source, {16, 2, 0}, 999);
        EXPECT_EQ(cache.Find(source, {16, 2, 0})->expires, 999);
        EXPECT_TRUE(cache.AnyOf(source, {{16, 5, 5}, {16, 2, 0}}));
        EXPECT_FALSE(cache.AnyOf(source, {{16, 5, 5}}));
    }
    // Opened again with a smaller bound: the kept tiles are counted and trimmed at once, the
    // refreshed one (stored last) staying.
    TileCache again;
    ASSERT_TRUE(again.Open(dir.path() + QStringLiteral("/deep/folder"), tileBytes));
    EXPECT_EQ(again.count(), 1);
    EXPECT_TRUE(again.Find(source, {16, 2, 0}));
    // A folder that cannot be made.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TileCache none;
    EXPECT_FALSE(none.Open(dir.path() + QStringLiteral("/file/sub"), 1000));
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(none.Find(source, {16, 2, 0}));
}

TEST(MbTiles, ReadsRowsFromTheSouthAndRefusesWhatIsNoTileFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("town.mbtiles"));
    const QByteArray red = Png(Qt::red);
    ASSERT_TRUE(test::WriteMbTiles(path, {{{16, 58211, 25806}, red}, {{2, 1, 0}, Png(Qt::blue)}},
                                   QStringLiteral("made here")));
    MbTilesFile file;
    ASSERT_TRUE(file.Open(path)) << file.error().toStdString();
    EXPECT_EQ(file.attribution(), QStringLiteral("made here"));
    EXPECT_EQ(file.Find({16, 58211, 25806}), red);
    EXPECT_TRUE(file.Find({16, 58211, 25807}).isEmpty());
    EXPECT_FALSE(file.Find({2, 1, 0}).isEmpty());  // row 3 from the south is row 0 from the north
    EXPECT_TRUE(file.Find({2, 1, 3}).isEmpty());
    EXPECT_TRUE(file.AnyOf({{16, 1, 1}, {16, 58211, 25806}}));
    EXPECT_FALSE(file.AnyOf({{16, 1, 1}}));

    MbTilesFile missing;
    EXPECT_FALSE(missing.Open(dir.filePath(QStringLiteral("none.mbtiles"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.mbtiles"))));  // not made
    EXPECT_TRUE(missing.Find({16, 58211, 25806}).isEmpty());
    QFile junk(dir.filePath(QStringLiteral("junk.mbtiles")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    MbTilesFile notSqlite;
    EXPECT_FALSE(notSqlite.Open(junk.fileName()));
    EXPECT_FALSE(notSqlite.error().isEmpty());
    // A database of another kind.
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(dir.filePath(QStringLiteral("other.mbtiles")));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE things (a INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    MbTilesFile other;
    EXPECT_FALSE(other.Open(dir.filePath(QStringLiteral("other.mbtiles"))));
}

// The worker on its thread, its answers on this one.
class TileWorkerTest : public ::testing::Test {
  protected:
    struct Answer {
        QByteArray type, data;
    };
    Answer Fetch(TileWorker& worker, TileKey key) {
        std::optional<Answer> answer;
        worker.Fetch(key, &context, [&](QByteArray type, QByteArray data) {
            answer = Answer{type, data};
        });
        EXPECT_TRUE(test::WaitUntil([&] {
            QCoreApplication::processEvents();
            return answer.has_value();
        }));
        return answer.value_or(Answer{});
    }
    bool Check(TileWorker& worker, std::vector<TileKey> keys) {
        std::optional<bool> any;
        worker.Check(std::move(keys), &context, [&](bool a) { any = a; });
        EXPECT_TRUE(test::WaitUntil([&] {
            QCoreApplication::processEvents();
            return any.has_value();
        }));
        return any.value_or(false);
    }
    std::unique_ptr<TileWorker> Make(TileSourceOptions o, QString* error = nullptr) {
        auto worker = std::make_unique<TileWorker>(o, [this] { return online.load(); });
        bool opened = false;
        worker->Start(&context, [&](const QString& e, const QString&) {
            if (error != nullptr) {
                *error = e;
            }
            opened = true;
        });
        EXPECT_TRUE(test::WaitUntil([&] {
            QCoreApplication::processEvents();
            return opened;
        }));
        return worker;
    }
    QObject context;
    std::atomic<bool> online{true};
    QTemporaryDir dir;
};

TEST_F(TileWorkerTest, FetchesKeepsAndServesKeptTilesOffline) {
    test::TileServer server(QColor(0x20, 0x80, 0x40));
    ASSERT_TRUE(server.Listen());
    server.etag = "\"v1\"";
    const TileSourceOptions o{server.tiles(), {}, dir.path(), 1 << 20};
    const TileKey key{16, 58211, 25806};
    {
        auto worker = Make(o);
        const Answer first = Fetch(*worker, key);
        EXPECT_EQ(first.type, QByteArray("image/png"));
        EXPECT_FALSE(first.data.isEmpty());
        EXPECT_EQ(server.tiles_asked, 1);
        EXPECT_TRUE(server.lastUserAgent.startsWith("Tavrilo/"));
        // Fresh for a week: asked again, the server is not.
        EXPECT_EQ(Fetch(*worker, key).data, first.data);
        EXPECT_EQ(worker->fetches(), 1);
        EXPECT_TRUE(Check(*worker, {{16, 1, 1}, key}));
        EXPECT_FALSE(Check(*worker, {{16, 1, 1}}));
        // Offline: a tile never fetched is not there, and nobody is asked.
        online = false;
        EXPECT_TRUE(Fetch(*worker, {16, 1, 1}).data.isEmpty());
        EXPECT_EQ(server.tiles_asked, 1);
    }
    // The next start, offline, with the kept tile long out of date: still served.
    {
        TileCache cache;
        ASSERT_TRUE(cache.Open(dir.path(), 1 << 20));
        cache.Refresh(o.tiles, key, 1000);
    }
    auto later = Make(o);
    EXPECT_TRUE(Check(*later, {key}));
    EXPECT_EQ(Fetch(*later, key).type, QByteArray("image/png"));
    EXPECT_EQ(later->fetches(), 0);
    EXPECT_EQ(server.tiles_asked, 1);
    // Online again: the stale tile is revalidated with its ETag; 304 keeps it a week more.
    online = true;
    EXPECT_FALSE(Fetch(*later, key).data.isEmpty());
    EXPECT_EQ(server.revalidations, 1);
    EXPECT_FALSE(Fetch(*later, key).data.isEmpty());
    EXPECT_EQ(server.tiles_asked, 2);  // fresh again: not asked
}

TEST_F(TileWorkerTest, AFailingServerFallsBackToTheKeptTileAndNoStoreIsHonoured) {
    test::TileServer server;
    ASSERT_TRUE(server.Listen());
    const TileSourceOptions o{server.tiles(), {}, dir.path(), 1 << 20};
    auto worker = Make(o);
    const TileKey key{16, 3, 3};
    ASSERT_FALSE(Fetch(*worker, key).data.isEmpty());
    {
        TileCache cache;
        ASSERT_TRUE(cache.Open(dir.path(), 1 << 20));
        cache.Refresh(o.tiles, key, 1000);  // out of date
    }
    server.status = 503;
    EXPECT_FALSE(Fetch(*worker, key).data.isEmpty());  // the kept one
    EXPECT_TRUE(Fetch(*worker, {16, 4, 4}).data.isEmpty());
    server.status = 200;
    server.cacheHeaders = "Cache-Control: no-store\r\n";
    EXPECT_FALSE(Fetch(*worker, {16, 5, 5}).data.isEmpty());
    EXPECT_FALSE(Check(*worker, {{16, 5, 5}}));
    // No cache folder at all: straight from the server.
    auto direct = Make({server.tiles(), {}, {}, 0});
    EXPECT_FALSE(Fetch(*direct, {16, 6, 6}).data.isEmpty());
}

TEST_F(TileWorkerTest, ATileFileAnswersWithoutAnyServerAndAnUnreadableOneSaysWhy) {
    test::TileServer server;
    ASSERT_TRUE(server.Listen());
    const QString path = dir.filePath(QStringLiteral("map.mbtiles"));
    const QByteArray red = Png(Qt::red);
    ASSERT_TRUE(test::WriteMbTiles(path, {{{16, 7, 7}, red}}));
    QString error;
    auto worker = Make({server.tiles(), path, dir.path(), 1 << 20}, &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(Fetch(*worker, {16, 7, 7}).data, red);
    EXPECT_TRUE(Fetch(*worker, {16, 8, 8}).data.isEmpty());  // not in the file, and no server
    EXPECT_TRUE(Check(*worker, {{16, 7, 7}}));
    EXPECT_EQ(server.tiles_asked, 0);

    auto broken =
        Make({server.tiles(), dir.filePath(QStringLiteral("gone.mbtiles")), {}, 0}, &error);
    EXPECT_TRUE(error.contains(QStringLiteral("gone.mbtiles")));
    EXPECT_TRUE(Fetch(*broken, {16, 7, 7}).data.isEmpty());
    EXPECT_FALSE(Check(*broken, {{16, 7, 7}}));
    EXPECT_EQ(server.tiles_asked, 0);
}

}  // namespace
}  // namespace tavrilo
