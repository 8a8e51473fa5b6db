#pragma once
// Where map tiles are kept on this machine: the disk cache of the tiles fetched from the tile
// server (one SQLite file in the user's cache folder, bounded in bytes, the oldest tiles dropped
// first) and an offline tile file in the MBTiles format (SQLite, raster tiles, rows counted from
// the south). Both are read through Qt SQL on one thread: the tile worker's.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "recordings/track_reader.h"

namespace tavrilo {

// A tile of the web map's grid: zoom, column from the west, row from the north.
struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const TileKey&, const TileKey&) = default;
    friend auto operator<=>(const TileKey&, const TileKey&) = default;
};

// The tile under a point at `zoom` (web Mercator), or nothing off the grid's latitudes.
std::optional<TileKey> TileAt(double latitude, double longitude, int zoom);
// The distinct tiles under the track's fixes at `zoom`.
std::vector<TileKey> RouteTiles(const std::vector<GpsSample>& samples, int zoom);

// The image type of a tile's bytes ("image/png", "image/jpeg", "image/webp"), empty when they
// are none of these.
QByteArray TileImageType(const QByteArray& data);

// A tile as the server sent it, with what revalidating it needs.
struct StoredTile {
    QByteArray data;
    QByteArray type;
    qint64 stored = 0;   // seconds since 1970 (UTC)
    qint64 expires = 0;  // seconds since 1970 (UTC)
    QByteArray etag;
    QByteArray modified;  // Last-Modified, as sent
};

// How long a fetched tile counts as fresh: what the server's Cache-Control max-age (or Expires
// against Date) allows, and never less than `minimumSeconds`. `storable` is false for
// "no-store". Header names are compared without case.
struct TileLifetime {
    qint64 seconds = 0;
    bool storable = true;
};
TileLifetime LifetimeOf(const QList<QPair<QByteArray, QByteArray>>& headers, qint64 minimumSeconds);

inline constexpr qint64 kTileMinimumLifetime = 7 * 24 * 3600;

// The disk cache. Every call on the thread that opened it.
class TileCache {
  public:
    TileCache() = default;
    ~TileCache();
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    // Opens (or makes) the cache file in `folder`; false with error() when it cannot.
    bool Open(const QString& folder, qint64 maxBytes);
    bool isOpen() const { return !connection_.isEmpty(); }
    QString error() const { return error_; }

    // `source` tells tile servers apart (their address template).
    std::optional<StoredTile> Find(const QString& source, TileKey key);
    // Stores the tile (replacing one there) and drops the oldest tiles past the bound.
    void Put(const QString& source, TileKey key, const StoredTile& tile);
    // A revalidated tile: fresh until `expires`.
    void Refresh(const QString& source, TileKey key, qint64 expires);
    bool AnyOf(const QString& source, const std::vector<TileKey>& keys);
    qint64 bytes() const { return bytes_; }
    int count();

  private:
    void Trim();

    QString connection_;
    QString error_;
    qint64 maxBytes_ = 0;
    qint64 bytes_ = 0;
};

// An MBTiles file, read only.
class MbTilesFile {
  public:
    MbTilesFile() = default;
    ~MbTilesFile();
    MbTilesFile(const MbTilesFile&) = delete;
    MbTilesFile& operator=(const MbTilesFile&) = delete;

    // False with error() when the file is missing or holds no tile table.
    bool Open(const QString& path);
    QString error() const { return error_; }
    // The file's own attribution (its metadata), empty when it names none.
    QString attribution() const { return attribution_; }
    // The tile's bytes, empty when the file has none there.
    QByteArray Find(TileKey key);
    bool AnyOf(const std::vector<TileKey>& keys);

  private:
    QString connection_;
    QString error_;
    QString attribution_;
};

}  // namespace tavrilo
