#pragma once
// The map's tiles, answered off the window thread: a worker thread of its own reads the tile
// file or the disk cache and, while the tile server can be reached, fetches what is missing or
// out of date (revalidating with the server's ETag and Last-Modified) and keeps it. Offline,
// every kept tile is served whatever its age, and the server is never asked.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "map/tile_store.h"

class QObject;

namespace tavrilo {

struct TileSourceOptions {
    QString tiles;        // the server's address template, {z}/{x}/{y}
    QString mbtiles;      // a tile file to read instead of any server; empty for none
    QString cacheFolder;  // where the cache file goes; empty for no cache
    qint64 cacheBytes = 500LL * 1024 * 1024;
};

class TileService;

class TileWorker {
  public:
    // `online` is asked on the worker thread before the server is.
    TileWorker(TileSourceOptions options, std::function<bool()> online);
    ~TileWorker();
    TileWorker(const TileWorker&) = delete;
    TileWorker& operator=(const TileWorker&) = delete;

    // Every answer below runs on `context`'s thread; the context must outlive the worker.
    // The store's opening: the error (empty when it opened) and the tile file's attribution.
    void Start(QObject* context, std::function<void(QString error, QString attribution)> opened);
    // The tile's type and bytes; both empty when there is none to be had.
    void Fetch(TileKey key, QObject* context,
               std::function<void(QByteArray type, QByteArray data)> done);
    // Whether any of `keys` is at hand without the server.
    void Check(std::vector<TileKey> keys, QObject* context, std::function<void(bool)> done);
    // Requests sent to the tile server so far.
    int fetches() const { return fetches_; }

  private:
    QThread thread_;
    TileService* service_ = nullptr;  // lives on thread_
    std::atomic<int> fetches_{0};
};

}  // namespace tavrilo
