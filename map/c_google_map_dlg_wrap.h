#pragma once
// The map's host: the page (carried in the program's resources) in a QtWebEngine view, the
// object "sample" it asks for the track and position through the web channel, the script calls
// the main window sends it, and the connectivity watcher that decides whether the map library
// may load. Navigation away from the page is refused. The page's tiles come through the tile
// worker (tile_worker.h): from the tile file, the disk cache or the server, so that the map
// also shows offline where tiles of the drive are at hand, under a small offline banner.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "engine/engine.h"
#include "engine/messages.h"
#include "map/c_inet_connection_async.h"
#include "map/tile_store.h"

class QWebEngineProfile;
class QWebEngineView;
class QWebChannel;
class QWidget;

namespace tavrilo {

inline constexpr uint32_t UWM_MAP_READY = kWmApp + 301;
inline constexpr uint32_t UWM_MAP_SEEK = kWmApp + 302;
// The tile file cannot be read: mapFileError() says why.
inline constexpr uint32_t UWM_MAP_FILE_ERROR = kWmApp + 303;

struct MapOptions {
    QString tiles = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    QString check = QStringLiteral("https://tile.openstreetmap.org/");
    QString attribution = QStringLiteral("&copy; OpenStreetMap contributors");
    int recheckMs = 30000;
    // An MBTiles file to draw the map from, with no network at all; empty for the server.
    QString mbtiles;
    // The tile cache's folder (empty: the user's cache folder) and bound.
    QString cacheFolder;
    qint64 cacheBytes = 500LL * 1024 * 1024;
};

class Settings;
// The map's settings: [MAP] TILES, CHECK, MBTILES and CACHE_MB over the defaults.
MapOptions ReadMapOptions(const Settings& settings);

// What the page shows in place of a connection while it draws from kept tiles.
QString OfflineBannerText();

class CGoogleMapDlgWrap;
class TileWorker;
class TileSchemeHandler;

// The page's "sample": every JS2C_ call of the page.
class MapHostObject : public QObject {
    Q_OBJECT
  public:
    explicit MapHostObject(CGoogleMapDlgWrap& wrap) : wrap_(wrap) {}

    // How many times the page asked for the position (its refresh, once a second): what shows
    // the page's time passing.
    int refreshes() const { return refreshes_; }

  public slots:
    QString TestMethod(const QString& text, int number);
    int JS2C_ConnectTest();
    QString JS2C_GetMapURL();
    QVariantMap JS2C_GetTileInfo();
    QVariantList JS2C_GetGPSData();
    QVariant JS2C_GetGridData(const QString& ignored);
    QString JS2C_GetRelJpgNum();
    QString JS2C_GetMarkName(int kind);
    QString JS2C_GetRcString(int index);
    void JS2C_OnClickCrashPoint(int ifile, int igrid, int ipos, int valid, double lat, double lng,
                                double speed, double direction);
    void JS2C_OnInitHtml();
    void JS2C_SetSend();
    void JS2C_DEBLOG(const QString&) {}

  signals:
    // The position message the page copies into its hidden inputs.
    void webMessage(const QString& json);

  private:
    CGoogleMapDlgWrap& wrap_;
    int refreshes_ = 0;
};

class CGoogleMapDlgWrap {
  public:
    // `owner` receives UWM_MAP_READY and UWM_MAP_SEEK; the map's widget is a child of `parent`.
    CGoogleMapDlgWrap(QObject* owner, QWidget* parent, MapOptions options);
    ~CGoogleMapDlgWrap();

    // What the window places, shows and hides: the web view, in a native window of its own.
    QWidget* widget() const;
    // The web view itself.
    QWidget* view() const;
    void ExecuteScript(const QString& script);
    // Moves the page's position marker to where playback stands; nothing until the page's own
    // scripts have run and said so.
    void MoveMarker();
    // The page's own texts (the offline banner) in the current language.
    void Retranslate();
    // Runs `script` and hands its value back (the tests read the page with it).
    void Evaluate(const QString& script, std::function<void(const QVariant&)> done);
    // The open recording, whose fixes are the page's track (null: none), and the GPS samples of
    // the recordings listed with it (the group's route).
    void SetRecording(RecordingData recording);
    void SetListRoute(std::shared_ptr<const std::vector<GpsSample>> route) {
        listRoute_ = std::move(route);
    }
    // The four calls of a track reset, only while the page is ready.
    bool ResetTrack(int recordingIndex);
    // 0 playing, 1 "pause", 2 "stop" (and the marker moves once).
    void SetPlayStatus(int kind);
    void SetPosition(double latitude, double longitude);
    void SetPositionIndex(int frame) { position_ = frame; }
    bool ShowMap(bool on);
    bool connected() const { return connection_.connected(); }
    // Whether the map can show the current recording: online, or tiles of its route at hand
    // (asked of the tile worker once per recording and connection change; false until it
    // answers).
    bool MapAvailable();
    // Online through the tile server (never with a tile file).
    bool online() const { return options_.mbtiles.isEmpty() && connected(); }
    QString mapFileError() const { return mapFileError_; }
    const TileWorker& tiles() const { return *tiles_; }
    bool pageReady() const { return pageReady_; }
    const CInetConnectionAsync& connection() const { return connection_; }
    MapHostObject& host() const { return *host_; }

  private:
    friend class MapHostObject;

    QObject* owner_;
    RecordingData recording_;
    std::shared_ptr<const std::vector<GpsSample>> listRoute_;
    MapOptions options_;
    CInetConnectionAsync connection_;
    std::unique_ptr<TileWorker> tiles_;
    std::unique_ptr<QWebEngineProfile> profile_;  // the page's, with the tile scheme
    TileSchemeHandler* scheme_ = nullptr;         // owned by profile_
    std::unique_ptr<QWidget> pane_;  // the web view's top-level, embedded by container_
    std::unique_ptr<QWebEngineView> view_;
    QPointer<QWidget> container_;
    std::unique_ptr<MapHostObject> host_;
    std::unique_ptr<QWebChannel> channel_;
    bool pageReady_ = false;
    // The open recording's tiles at the page's zoom, and the route check: for which tiles and
    // connection state it was asked, and its answer.
    std::vector<TileKey> route_;
    std::vector<TileKey> checkedRoute_;
    bool checkedOnline_ = false;
    uint64_t checks_ = 0;
    bool atHand_ = false;
    QString mapFileError_;
    bool shown_ = false;
    int position_ = 0;
    double latitude_ = 0, longitude_ = 0;
    QString status_;
};

}  // namespace tavrilo
