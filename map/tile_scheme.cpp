/*
 * Serves the map page's tile requests through a custom URL scheme. RegisterTileScheme has to run
 * first. After that, a TileSchemeHandler bound to a TileWorker takes each request, checks its
 * address with ParseTileUrl and asks the worker for the bytes. The answer arrives later through a
 * callback, which either replies to the job or fails it.
 */
#include "map/tile_scheme.h"

#include <QBuffer>
#include <QPointer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "map/tile_worker.h"

namespace tavrilo {

QByteArray TileSchemeHandler::scheme() {
    return QByteArrayLiteral("tavrilo-tile");
}

QString TileSchemeTemplate() {
    // Gives "tavrilo-tile:/{z}/{x}/{y}", the path form that ParseTileUrl expects.
    return QString::fromLatin1(TileSchemeHandler::scheme()) + QStringLiteral(":/{z}/{x}/{y}");
}

std::optional<TileKey> ParseTileUrl(const QUrl& url) {
    if (url.scheme().toLatin1() != TileSchemeHandler::scheme()) {
        return std::nullopt;
    }
    // "tavrilo-tile:/5/17/10" splits into 5, 17 and 10; empty parts are skipped, so doubled
    // slashes still parse.
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 3) {
        return std::nullopt;
    }
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || v[i] < 0) {
            return std::nullopt;
        }
    }
    // Column and row must be below 2^zoom, so zoom 2 allows 0..3. Capping zoom at 24 keeps the
    // shift within an int.
    if (v[0] > 24 || v[1] >= (1 << v[0]) || v[2] >= (1 << v[0])) {
        return std::nullopt;
    }
    return TileKey{v[0], v[1], v[2]};
}

void RegisterTileScheme() {
    QWebEngineUrlScheme scheme(TileSchemeHandler::scheme());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

TileSchemeHandler::TileSchemeHandler(TileWorker& worker, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), worker_(worker) {}

void TileSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const auto key = ParseTileUrl(job->requestUrl());
    if (!key) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    // The engine may drop the job (the tile scrolled away) before the answer comes.
    QPointer<QWebEngineUrlRequestJob> pending(job);
    // Only the QPointer is captured, never the raw job, because the reply can come after the
    // engine has deleted the job.
    worker_.Fetch(*key, this, [pending](const QByteArray& type, const QByteArray& data) {
        if (!pending) {
            return;
        }
        // Empty data means no tile was found anywhere, and the job fails as not found.
        if (data.isEmpty()) {
            pending->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The buffer is parented to the job, so it is freed along with the job.
        auto* body = new QBuffer(pending);
        body->setData(data);
        body->open(QIODevice::ReadOnly);
        pending->reply(type, body);
    });
}

}  // namespace tavrilo
