/*
 * Keeps map tiles in SQLite through Qt SQL. TileCache is a read-write cache keyed by source and
 * tile; it keeps a running byte total and trims the oldest-stored tiles whenever that total passes
 * its bound. MbTilesFile reads an MBTiles file read-only and flips row numbers to the north-first
 * grid. Free functions map coordinates to tiles, recognise image types and turn HTTP cache headers
 * into a lifetime. Each object holds its own named connection, which Open creates and which a
 * reopen or the destructor closes.
 */
#include "map/tile_store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <cmath>
#include <numbers>
#include <set>

namespace tavrilo {
namespace {

// The latitude where the web Mercator square ends; TileAt refuses any point beyond it.
constexpr double kMaxLatitude = 85.0511287798;  // the web map's square

QString NewConnectionName(const char* kind) {
    // The counter gives each connection a distinct name, such as "tavrilo-cache-0" and then
    // "tavrilo-mbtiles-1", so two open files never share a connection.
    static std::atomic<int> next{0};
    return QStringLiteral("tavrilo-%1-%2").arg(QLatin1String(kind)).arg(next++);
}

// Opens `path` under a connection of its own; the connection's name, or empty with `error`.
QString OpenDatabase(const char* kind, const QString& path, bool readOnly, QString& error) {
    const QString name = NewConnectionName(kind);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (readOnly) {
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        if (db.open()) {
            return name;
        }
        error = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return {};
}

void CloseDatabase(QString& name) {
    if (name.isEmpty()) {
        return;
    }
    // Passing false looks the connection up without opening it again.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    name.clear();
}

QSqlQuery Query(const QString& connection, const QString& text) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // Returned prepared but not executed; the caller binds the values and calls exec.
    q.prepare(text);
    return q;
}

qint64 Now() {
    return QDateTime::currentSecsSinceEpoch();
}

void BindKey(QSqlQuery& q, const QString& source, TileKey key) {
    q.bindValue(QStringLiteral(":source"), source);
    q.bindValue(QStringLiteral(":z"), key.z);
    q.bindValue(QStringLiteral(":x"), key.x);
    q.bindValue(QStringLiteral(":y"), key.y);
}

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), or an invalid one.
QDateTime HttpDate(const QByteArray& value) {
    const QString text = QString::fromLatin1(value.trimmed());
    // The C locale makes the English day and month names parse whatever the user's locale is; the
    // literal GMT means the result is marked as UTC. Any other shape falls back to RFC 2822.
    QDateTime t = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (t.isValid()) {
        t.setTimeSpec(Qt::UTC);
        return t;
    }
    return QDateTime::fromString(text, Qt::RFC2822Date);
}

}  // namespace

std::optional<TileKey> TileAt(double latitude, double longitude, int zoom) {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) ||
        std::abs(latitude) > kMaxLatitude || zoom < 0 || zoom > 24) {
        return std::nullopt;
    }
    // n is the number of tiles per side. For example, at latitude 0, longitude 0 and zoom 1: x =
    // 180/360*2 = 1 and y = (1-0)/2*2 = 1, which is tile (1, 1, 1).
    const double n = std::ldexp(1.0, zoom);
    const double lat = latitude * std::numbers::pi / 180;
    const double x = (longitude + 180) / 360 * n;
    const double y = (1 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2 * n;
    // Longitude 180 gives exactly x = n; the clamp brings it back to n-1.
    const auto clamp = [n](double v) {
        return static_cast<int>(std::clamp(std::floor(v), 0.0, n - 1));
    };
    return TileKey{zoom, clamp(x), clamp(y)};
}

std::vector<TileKey> RouteTiles(const std::vector<GpsSample>& samples, int zoom) {
    // The set removes repeats and sorts by TileKey's ordering: z, then x, then y.
    std::set<TileKey> tiles;
    for (const GpsSample& s : samples) {
        if (s.Valid == 0) {
            continue;
        }
        if (const auto key = TileAt(s.Latitude, s.Longitude, zoom)) {
            tiles.insert(*key);
        }
    }
    return {tiles.begin(), tiles.end()};
}

QByteArray TileImageType(const QByteArray& data) {
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        return QByteArrayLiteral("image/png");
    }
    if (data.startsWith("\xff\xd8\xff")) {
        return QByteArrayLiteral("image/jpeg");
    }
    // WebP needs "RIFF" at the start and "WEBP" at bytes 8..11.
    if (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP") {
        return QByteArrayLiteral("image/webp");
    }
    return {};
}

TileLifetime LifetimeOf(const QList<QPair<QByteArray, QByteArray>>& headers,
                        qint64 minimumSeconds) {
    TileLifetime life;
    std::optional<qint64> maxAge;
    QDateTime date, expires;
    for (const auto& [name, value] : headers) {
        // Header names are trimmed and lowercased; each comma-separated Cache-Control directive is
        // lowercased too.
        const QByteArray key = name.trimmed().toLower();
        if (key == "cache-control") {
            for (const QByteArray& part : value.split(',')) {
                const QByteArray d = part.trimmed().toLower();
                if (d == "no-store") {
                    life.storable = false;
                } else if (d.startsWith("max-age=")) {
                    bool ok = false;
                    // A max-age that does not parse is ignored; a later valid max-age overrides an
                    // earlier one.
                    const qint64 v = d.mid(8).toLongLong(&ok);
                    if (ok) {
                        maxAge = v;
                    }
                }
            }
        } else if (key == "date") {
            date = HttpDate(value);
        } else if (key == "expires") {
            expires = HttpDate(value);
        }
    }
    qint64 allowed = 0;
    if (maxAge) {
        allowed = *maxAge;  // max-age wins over Expires
    } else if (expires.isValid()) {
        // Expires is measured from the Date header when that is valid, otherwise from now: a Date
        // of 08:00 and an Expires of 09:00 give 3600. An Expires in the past gives a negative
        // value, which the floor below then raises.
        allowed = (date.isValid() ? date : QDateTime::currentDateTimeUtc()).secsTo(expires);
    }
    // The floor applies to every case: max-age=60 with kTileMinimumLifetime gives 604800. no-store
    // leaves the seconds unchanged.
    life.seconds = std::max(allowed, minimumSeconds);
    return life;
}

TileCache::~TileCache() {
    CloseDatabase(connection_);
}

bool TileCache::Open(const QString& folder, qint64 maxBytes) {
    // Any previous connection is closed before the settings change.
    CloseDatabase(connection_);
    maxBytes_ = maxBytes;
    if (!QDir().mkpath(folder)) {
        error_ = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    connection_ =
        OpenDatabase("cache", QDir(folder).filePath(QStringLiteral("tiles.sqlite")), false, error_);
    if (connection_.isEmpty()) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // Creates the table, then the index on stored that Trim orders by, then sums the stored bytes.
    // The first failing step stops the chain and the connection is closed.
    const bool made =
        q.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS tiles (source TEXT, z INTEGER, x INTEGER, "
                           "y INTEGER, data BLOB, type TEXT, stored INTEGER, expires INTEGER, "
                           "etag BLOB, modified BLOB, PRIMARY KEY (source, z, x, y))")) &&
        q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS tiles_by_age ON tiles (stored)")) &&
        q.exec(QStringLiteral("SELECT COALESCE(SUM(LENGTH(data)), 0) FROM tiles")) && q.next();
    if (!made) {
        error_ = q.lastError().text();
        CloseDatabase(connection_);
        return false;
    }
    // The running total starts from what is on disk; Trim runs at once in case the bound is now
    // smaller than before.
    bytes_ = q.value(0).toLongLong();
    Trim();
    return true;
}

std::optional<StoredTile> TileCache::Find(const QString& source, TileKey key) {
    if (!isOpen()) {
        return std::nullopt;
    }
    QSqlQuery q =
        Query(connection_, QStringLiteral("SELECT data, type, stored, expires, etag, modified FROM "
                                          "tiles WHERE source = :source AND z = :z AND x = :x AND "
                                          "y = :y"));
    BindKey(q, source, key);
    if (!q.exec() || !q.next()) {
        return std::nullopt;
    }
    return StoredTile{q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toLongLong(),
                      q.value(3).toLongLong(),  q.value(4).toByteArray(), q.value(5).toByteArray()};
}

void TileCache::Put(const QString& source, TileKey key, const StoredTile& tile) {
    // A tile larger than the whole bound is never stored.
    if (!isOpen() || tile.data.size() > maxBytes_) {
        return;
    }
    // The size of the tile being replaced is subtracted, so each key is counted once: replacing a
    // 10 KB tile with a 12 KB one adds 2 KB.
    const qint64 before = [&] {
        const auto old = Find(source, key);
        return old ? old->data.size() : 0;
    }();
    QSqlQuery q = Query(connection_,
                        QStringLiteral("INSERT OR REPLACE INTO tiles VALUES (:source, :z, :x, :y, "
                                       ":data, :type, :stored, :expires, :etag, :modified)"));
    BindKey(q, source, key);
    q.bindValue(QStringLiteral(":data"), tile.data);
    q.bindValue(QStringLiteral(":type"), QString::fromLatin1(tile.type));
    q.bindValue(QStringLiteral(":stored"), tile.stored);
    q.bindValue(QStringLiteral(":expires"), tile.expires);
    q.bindValue(QStringLiteral(":etag"), tile.etag);
    q.bindValue(QStringLiteral(":modified"), tile.modified);
    if (q.exec()) {
        bytes_ += tile.data.size() - before;
        Trim();
    }
}

void TileCache::Refresh(const QString& source, TileKey key, qint64 expires) {
    if (!isOpen()) {
        return;
    }
    // Only the times change: stored becomes now, which moves the tile to the back of Trim's order,
    // and the byte total is unaffected.
    QSqlQuery q = Query(connection_, QStringLiteral("UPDATE tiles SET expires = :expires, stored = "
                                                    ":stored WHERE source = :source AND z = :z "
                                                    "AND x = :x AND y = :y"));
    BindKey(q, source, key);
    q.bindValue(QStringLiteral(":expires"), expires);
    q.bindValue(QStringLiteral(":stored"), Now());
    q.exec();
}

bool TileCache::AnyOf(const QString& source, const std::vector<TileKey>& keys) {
    if (!isOpen()) {
        return false;
    }
    QSqlQuery q = Query(connection_, QStringLiteral("SELECT 1 FROM tiles WHERE source = :source "
                                                    "AND z = :z AND x = :x AND y = :y"));
    // The same prepared query is rebound for each key, and the loop stops at the first hit; an
    // empty list gives false.
    for (const TileKey& key : keys) {
        BindKey(q, source, key);
        if (q.exec() && q.next()) {
            return true;
        }
    }
    return false;
}

int TileCache::count() {
    if (!isOpen()) {
        return 0;
    }
    QSqlQuery q = Query(connection_, QStringLiteral("SELECT COUNT(*) FROM tiles"));
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

void TileCache::Trim() {
    if (bytes_ <= maxBytes_) {
        return;
    }
    // Oldest first, until the rest fits.
    QSqlQuery oldest =
        Query(connection_,
              QStringLiteral("SELECT rowid, LENGTH(data) FROM tiles ORDER BY stored, rowid"));
    if (!oldest.exec()) {
        return;
    }
    std::vector<qint64> drop;
    qint64 left = bytes_;
    // For example, with 600 MB stored and a 500 MB bound, rows are taken oldest first until the
    // sum left is at most 500 MB.
    while (left > maxBytes_ && oldest.next()) {
        drop.push_back(oldest.value(0).toLongLong());
        left -= oldest.value(1).toLongLong();
    }
    // Releases the SELECT before the deletes run on the same connection.
    oldest.finish();
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    db.transaction();
    QSqlQuery remove = Query(connection_, QStringLiteral("DELETE FROM tiles WHERE rowid = :id"));
    for (const qint64 id : drop) {
        remove.bindValue(QStringLiteral(":id"), id);
        remove.exec();
    }
    // The total takes the counted remainder only when the commit succeeds.
    if (db.commit()) {
        bytes_ = left;
    }
}

MbTilesFile::~MbTilesFile() {
    CloseDatabase(connection_);
}

bool MbTilesFile::Open(const QString& path) {
    CloseDatabase(connection_);
    // SQLite would make an empty database where there is no file.
    if (!QFileInfo(path).isFile()) {
        error_ = QStringLiteral("%1: no such file").arg(path);
        return false;
    }
    connection_ = OpenDatabase("mbtiles", path, true, error_);
    if (connection_.isEmpty()) {
        return false;
    }
    // Checks that a tiles table with the MBTiles columns exists; LIMIT 1 avoids reading the whole
    // table, and an empty table still passes.
    QSqlQuery q = Query(connection_, QStringLiteral("SELECT zoom_level, tile_column, tile_row, "
                                                    "tile_data FROM tiles LIMIT 1"));
    if (!q.exec()) {
        error_ = QStringLiteral("%1: %2").arg(path, q.lastError().text());
        CloseDatabase(connection_);
        return false;
    }
    QSqlQuery meta = Query(connection_, QStringLiteral("SELECT value FROM metadata WHERE name = "
                                                       "'attribution'"));
    // A missing metadata table or attribution row leaves attribution_ empty without failing the
    // open.
    if (meta.exec() && meta.next()) {
        attribution_ = meta.value(0).toString();
    }
    return true;
}

QByteArray MbTilesFile::Find(TileKey key) {
    if (connection_.isEmpty()) {
        return {};
    }
    // For example, at zoom 3 the north-first row 1 is stored as row 8-1-1 = 6.
    QSqlQuery q = Query(connection_, QStringLiteral("SELECT tile_data FROM tiles WHERE zoom_level "
                                                    "= :z AND tile_column = :x AND tile_row = :y"));
    q.bindValue(QStringLiteral(":z"), key.z);
    q.bindValue(QStringLiteral(":x"), key.x);
    q.bindValue(QStringLiteral(":y"), (1 << key.z) - 1 - key.y);  // rows from the south
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
}

bool MbTilesFile::AnyOf(const std::vector<TileKey>& keys) {
    for (const TileKey& key : keys) {
        // Reads each tile's bytes in turn until one is not empty; an empty list gives false.
        if (!Find(key).isEmpty()) {
            return true;
        }
    }
    return false;
}

}  // namespace tavrilo
