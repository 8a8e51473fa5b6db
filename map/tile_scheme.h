#pragma once
// The address the map page asks its tiles under, "tavrilo-tile:/Z/X/Y", answered by the tile
// worker instead of the network: the page never reaches a tile server itself.

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <optional>

#include "map/tile_store.h"

namespace tavrilo {

class TileWorker;

// The page's tile layer address template.
QString TileSchemeTemplate();
// The tile an address names, or nothing for an address of another shape.
std::optional<TileKey> ParseTileUrl(const QUrl& url);

// Makes the scheme known to the web engine: once, before the application object is made.
void RegisterTileScheme();

class TileSchemeHandler : public QWebEngineUrlSchemeHandler {
  public:
    TileSchemeHandler(TileWorker& worker, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;
    static QByteArray scheme();

  private:
    TileWorker& worker_;
};

}  // namespace tavrilo
