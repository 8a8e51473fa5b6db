/*
 * Serves map tiles from a worker thread. TileWorker owns a QThread and a TileService moved onto
 * it. Each public call posts a lambda to the service, which does the work there and posts the
 * answer back to the caller's context object. The service reads an MBTiles file when one is named;
 * otherwise it uses a disk cache backed by the tile server, and revalidates stale cached tiles
 * with conditional requests. Start's Open must run before Fetch or Check, or they find no tile
 * file opened.
 */
#include "map/tile_worker.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QUrl>
#include <optional>

#include "map/net_request.h"

namespace tavrilo {
namespace {

// Network timeout for one tile request, in milliseconds, handed to MakeRequest.
constexpr int kFetchTimeoutMs = 15000;

// Runs `f` on `context`'s thread.
template <typename F>
void Post(QObject* context, F f) {
    // The functor is queued as an event on context's thread and runs when that thread's event loop
    // reaches it, so the caller never waits for it.
    QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

QUrl TileUrl(QString address, TileKey key) {
    address.replace(QLatin1String("{z}"), QString::number(key.z))
        .replace(QLatin1String("{x}"), QString::number(key.x))
        .replace(QLatin1String("{y}"), QString::number(key.y))
        .replace(QLatin1String("{s}"), QLatin1String("a"))
        .replace(QLatin1String("{r}"), QString());
    return QUrl(address);
}

}  // namespace

// Everything that touches the store and the network, on the worker thread only.
class TileService : public QObject {
  public:
    // fetches is a reference to the TileWorker's counter, so that counter must outlive the
    // service. online is called on each Fetch that gets past the tile file.
    TileService(TileSourceOptions options, std::function<bool()> online, std::atomic<int>& fetches)
        : options_(std::move(options)), online_(std::move(online)), fetches_(fetches) {}

    using Done = std::function<void(QByteArray, QByteArray)>;

    // Returns the error and attribution pair for Start. A named tile file replaces cache and
    // server entirely; when it fails to open, failed_ makes every later Fetch answer empty and the
    // error is passed up.
    std::pair<QString, QString> Open() {
        // This is a process-wide Qt setting that lets the network manager use the system's
        // proxies.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        if (!options_.mbtiles.isEmpty()) {
            file_ = std::make_unique<MbTilesFile>();
            if (!file_->Open(options_.mbtiles)) {
                const QString error = file_->error();
                file_.reset();
                failed_ = true;
                return {error, {}};
            }
            return {{}, file_->attribution()};
        }
        if (!options_.cacheFolder.isEmpty()) {
            // A cache that cannot be opened leaves the map to the server alone.
            cache_.Open(options_.cacheFolder, options_.cacheBytes);
        }
        return {};
    }

    // Tries the sources in order: the tile file, then a fresh cached tile, then the server. When
    // the server cannot be asked, it answers with whatever is kept.
    void Fetch(TileKey key, Done done) {
        if (failed_) {
            done({}, {});
            return;
        }
        if (file_) {
            const QByteArray data = file_->Find(key);
            done(TileImageType(data), data);
            return;
        }
        std::optional<StoredTile> kept = cache_.Find(options_.tiles, key);
        const bool online = online_();
        // A kept tile is served without the network when offline, whatever its age, or while its
        // expiry is ahead: a tile expiring at 1000 s is served at 900 s but requested again at
        // 1200 s while online.
        if (kept && (!online || kept->expires > QDateTime::currentSecsSinceEpoch())) {
            done(kept->type, kept->data);
            return;
        }
        const QUrl url = TileUrl(options_.tiles, key);
        // Addresses that IsWebAddress rejects are not fetched; the kept tile, however old, or
        // nothing is the answer.
        if (!online || !IsWebAddress(url)) {
            done(kept ? kept->type : QByteArray(), kept ? kept->data : QByteArray());
            return;
        }
        QNetworkRequest request = MakeRequest(url, kFetchTimeoutMs);
        // The stored validators make the request conditional, so an unchanged tile can come back
        // as a 304 without a body.
        if (kept && !kept->etag.isEmpty()) {
            request.setRawHeader("If-None-Match", kept->etag);
        }
        if (kept && !kept->modified.isEmpty()) {
            request.setRawHeader("If-Modified-Since", kept->modified);
        }
        // Counted when the request is sent, whatever its outcome.
        ++fetches_;
        QNetworkReply* reply = net_.get(request);
        // The lambda keeps kept and done alive until the reply finishes. deleteLater defers
        // freeing the reply, so Answered can still read it.
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, key, kept = std::move(kept), done = std::move(done)] {
                    reply->deleteLater();
                    Answered(*reply, key, kept, done);
                });
    }

    // Looks only at the tile file or the cache, never at the network.
    bool Check(const std::vector<TileKey>& keys) {
        return file_ ? file_->AnyOf(keys) : cache_.AnyOf(options_.tiles, keys);
    }

  private:
    // Turns a reply into an answer. A 304 renews the kept tile's expiry. A 200 carrying a
    // recognised image is stored when its lifetime allows it, and returned. Anything else falls
    // back to the kept tile.
    void Answered(QNetworkReply& reply, TileKey key, const std::optional<StoredTile>& kept,
                  const Done& done) {
        const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Computed from the reply's headers with kTileMinimumLifetime passed in; its seconds are
        // added to now to give the new expiry.
        const TileLifetime life = LifetimeOf(reply.rawHeaderPairs(), kTileMinimumLifetime);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        if (status == 304 && kept) {
            cache_.Refresh(options_.tiles, key, now + life.seconds);
            done(kept->type, kept->data);
            return;
        }
        // A failed reply's body is not read. The empty data then has no image type, so the 200
        // branch is skipped.
        const QByteArray data = reply.error() == QNetworkReply::NoError ? reply.readAll() : "";
        const QByteArray type = TileImageType(data);
        if (status == 200 && !type.isEmpty()) {
            if (life.storable) {
                cache_.Put(options_.tiles, key,
                           {data, type, now, now + life.seconds, reply.rawHeader("ETag"),
                            reply.rawHeader("Last-Modified")});
            }
            done(type, data);
            return;
        }
        // The server failed: what is kept is better than nothing.
        done(kept ? kept->type : QByteArray(), kept ? kept->data : QByteArray());
    }

    TileSourceOptions options_;
    std::function<bool()> online_;
    std::atomic<int>& fetches_;
    TileCache cache_;
    std::unique_ptr<MbTilesFile> file_;
    bool failed_ = false;  // the tile file could not be read: no tiles at all
    // A child of the service, so it moves to the worker thread with it and is deleted with it.
    QNetworkAccessManager net_{this};
};

TileWorker::TileWorker(TileSourceOptions options, std::function<bool()> online) {
    // Created on the caller's thread and moved before the thread starts, so every posted lambda
    // and reply handler runs on thread_.
    service_ = new TileService(std::move(options), std::move(online), fetches_);
    service_->moveToThread(&thread_);
    // Nothing else deletes service_; this connection is what frees it.
    QObject::connect(&thread_, &QThread::finished, service_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("map tiles"));
    thread_.start();
}

TileWorker::~TileWorker() {
    // wait blocks the caller until the thread has finished, so the service's reference to fetches_
    // never outlives the counter.
    thread_.quit();
    thread_.wait();  // the service is deleted as the thread ends
}

void TileWorker::Start(QObject* context,
                       std::function<void(QString error, QString attribution)> opened) {
    // Copied into a local so the lambda captures the service pointer rather than this.
    TileService* service = service_;
    Post(service, [service, context, opened = std::move(opened)] {
        // Runs on the worker thread; the results are copied into the second lambda, which runs on
        // context's thread.
        auto [error, attribution] = service->Open();
        Post(context, [opened, error, attribution] { opened(error, attribution); });
    });
}

void TileWorker::Fetch(TileKey key, QObject* context,
                       std::function<void(QByteArray type, QByteArray data)> done) {
    TileService* service = service_;
    Post(service, [service, key, context, done = std::move(done)] {
        // The service's callback hops back to context's thread, whether it is called at once or
        // later from a network reply.
        service->Fetch(key, [context, done](QByteArray type, QByteArray data) {
            Post(context, [done, type, data] { done(type, data); });
        });
    });
}

void TileWorker::Check(std::vector<TileKey> keys, QObject* context,
                       std::function<void(bool)> done) {
    TileService* service = service_;
    Post(service, [service, keys = std::move(keys), context, done = std::move(done)] {
        // Computed on the worker; only the bool crosses back to context's thread.
        const bool any = service->Check(keys);
        Post(context, [done, any] { done(any); });
    });
}

}  // namespace tavrilo
