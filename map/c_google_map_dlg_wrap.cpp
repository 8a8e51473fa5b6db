#include "map/c_google_map_dlg_wrap.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <mutex>

#include "map/c_json_holder.h"
#include "map/map_data.h"
#include "map/net_request.h"
#include "map/tile_scheme.h"
#include "map/tile_worker.h"
#include "platform/settings.h"
#include "widgets/app_message.h"
#include "widgets/ui_text.h"

static void InitMapResources() {
    Q_INIT_RESOURCE(map);
}

namespace tavrilo {
namespace {

const QUrl kPage(QStringLiteral("qrc:/map/map.html"));
constexpr double kZoom = 0.65;
constexpr int kMapZoom = 16;  // the page's zoom: the route's tiles are looked for at it

// The page of the map and nothing else: links and scripts cannot take the view elsewhere.
class MapPage : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || url == kPage;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// Keeps the page's zoom at 0.65 through every resize.
class MapView : public QWebEngineView {
  public:
    using QWebEngineView::QWebEngineView;

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QWebEngineView::resizeEvent(e);
        setZoomFactor(kZoom);
    }
};

// The web view's own native window, embedded where the map goes. A web view among a window's
// widgets makes Qt compose that whole window with OpenGL on every repaint (20 a second while
// a recording plays: the seek bar, the panels, the graph); in a window of its own, only the
// map's pixels are composed, and only when the map changes. Keys the page leaves alone go on
// to the window the map sits in, as they would from a child widget.
class MapPane : public QWidget {
  public:
    MapPane() { setWindowFlag(Qt::FramelessWindowHint); }
    // The pane is shown and hidden with `host`, its container: the page is visible (and
    // draws) only while the map is.
    void SetHost(QWidget* host) {
        host_ = host;
        host->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != host_) {
            return false;
        }
        if (e->type() == QEvent::Hide) {
            hide();
        } else if (e->type() == QEvent::Show) {
            // After the container's own handling, which puts the pane's window in its place
            // (shown before that, it would open as a window of its own).
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (host_ == nullptr || !host_->isVisible()) {
                        return;
                    }
                    // A move of the container between windows can leave the pane's window
                    // on its own: it goes back into the window the container is in.
                    QWindow* into = host_->window()->windowHandle();
                    if (windowHandle()->parent() != into) {
                        windowHandle()->setParent(into);
                    }
                    show();
                    setGeometry(QRect(host_->mapTo(host_->window(), QPoint(0, 0)), host_->size()));
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (host_ != nullptr && host_->window() != nullptr) {
            QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(),
                           static_cast<ushort>(e->count()));
            QCoreApplication::sendEvent(host_->window(), &copy);
            e->setAccepted(copy.isAccepted());
            return;
        }
        QWidget::keyPressEvent(e);
    }

  private:
    QPointer<QWidget> host_;
};

}  // namespace

MapOptions ReadMapOptions(const Settings& settings) {
    MapOptions map;
    const auto read = [&](const char* key) {
        return QString::fromStdString(settings.ReadSetting("MAP", key)).trimmed();
    };
    if (const QString tiles = read("TILES"); !tiles.isEmpty()) {
        map.tiles = tiles;
        map.attribution.clear();  // another server names its own sources on its pages
    }
    if (const QString check = read("CHECK"); !check.isEmpty()) {
        map.check = check;
    }
    map.mbtiles = read("MBTILES");
    bool ok = false;
    const qint64 megabytes = read("CACHE_MB").toLongLong(&ok);
    if (ok && megabytes >= 0) {
        map.cacheBytes = megabytes * 1024 * 1024;
    }
    return map;
}

QString OfflineBannerText() {
    return UiText(ui::kMapOffline);
}

QString MapHostObject::TestMethod(const QString& text, int number) {
    return QStringLiteral("TestMethod(%1, %2) called.\n").arg(text).arg(number);
}

int MapHostObject::JS2C_ConnectTest() {
    // 1 online (or drawn from the tile file), 2 offline with kept tiles at hand, 0 no map.
    const bool fromFile = !wrap_.options_.mbtiles.isEmpty();
    const int state = wrap_.online() ? 1 : wrap_.MapAvailable() ? (fromFile ? 1 : 2) : 0;
    if (state == 0) {
        wrap_.pageReady_ = false;
    }
    return state;
}

QString MapHostObject::JS2C_GetMapURL() {
    return QStringLiteral("qrc:/map/leaflet.js");
}

QVariantMap MapHostObject::JS2C_GetTileInfo() {
    return {{QStringLiteral("url"), TileSchemeTemplate()},
            {QStringLiteral("attribution"), wrap_.options_.attribution},
            {QStringLiteral("offline"), OfflineBannerText()}};
}

QVariantList MapHostObject::JS2C_GetGPSData() {
    return MapTrackArray(wrap_.listRoute_ ? *wrap_.listRoute_ : std::vector<GpsSample>{});
}

QVariant MapHostObject::JS2C_GetGridData(const QString&) {
    if (!wrap_.recording_) {
        return {};
    }
    return MapTrackArray(wrap_.recording_->gps);
}

QString MapHostObject::JS2C_GetRelJpgNum() {
    return QString::number(wrap_.position_);
}

QString MapHostObject::JS2C_GetMarkName(int kind) {
    return MarkName(kind);
}

QString MapHostObject::JS2C_GetRcString(int index) {
    return RcString(index);
}

void MapHostObject::JS2C_OnClickCrashPoint(int, int, int ipos, int, double, double, double,
                                           double) {
    PostAppMessage(wrap_.owner_, UWM_MAP_SEEK, 0, ipos);
}

void MapHostObject::JS2C_OnInitHtml() {
    wrap_.pageReady_ = true;
    PostAppMessage(wrap_.owner_, UWM_MAP_READY, 0, 0);
}

void MapHostObject::JS2C_SetSend() {
    ++refreshes_;
    emit webMessage(MapUpdateMessage(wrap_.latitude_, wrap_.longitude_, wrap_.status_));
}

CGoogleMapDlgWrap::CGoogleMapDlgWrap(QObject* owner, QWidget* parent, MapOptions options)
    : owner_(owner), options_(std::move(options)) {
    static const bool initialised = (InitMapResources(), true);
    (void)initialised;
    host_ = std::make_unique<MapHostObject>(*this);
    TileSourceOptions tiles{options_.tiles, options_.mbtiles, options_.cacheFolder,
                            options_.cacheBytes};
    if (tiles.cacheFolder.isEmpty()) {
        tiles.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                            QStringLiteral("/map-tiles");
    }
    tiles_ = std::make_unique<TileWorker>(tiles, [this] { return online(); });
    tiles_->Start(host_.get(), [this](const QString& error, const QString& attribution) {
        if (!error.isEmpty()) {
            mapFileError_ = error;
            PostAppMessage(owner_, UWM_MAP_FILE_ERROR);
        } else if (!options_.mbtiles.isEmpty()) {
            options_.attribution = attribution;
        }
    });
    profile_ = std::make_unique<QWebEngineProfile>();  // off the record: nothing on disk
    profile_->setHttpUserAgent(QString::fromLatin1(kUserAgent));
    scheme_ = new TileSchemeHandler(*tiles_, profile_.get());
    profile_->installUrlSchemeHandler(TileSchemeHandler::scheme(), scheme_);
    channel_ = std::make_unique<QWebChannel>();
    channel_->registerObject(QStringLiteral("sample"), host_.get());
    auto pane = std::make_unique<MapPane>();
    view_ = std::make_unique<MapView>(pane.get());
    auto* layout = new QVBoxLayout(pane.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_.get());
    pane->winId();  // its native window, for the container
    container_ = QWidget::createWindowContainer(pane->windowHandle(), parent);
    container_->hide();
    pane->SetHost(container_);
    pane_ = std::move(pane);
    auto* page = new MapPage(profile_.get(), view_.get());
    page->setWebChannel(channel_.get());
    view_->setPage(page);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setZoomFactor(kZoom);
    view_->setUrl(kPage);
    if (options_.mbtiles.isEmpty()) {
        connection_.Start(options_.check, options_.recheckMs);
    }
}

CGoogleMapDlgWrap::~CGoogleMapDlgWrap() {
    // The page asks no more tiles, and the worker answers no more, before anything goes.
    profile_->removeAllUrlSchemeHandlers();
    tiles_.reset();
    connection_.Stop();
    if (view_) {
        view_->page()->setWebChannel(nullptr);
    }
    // The container would delete the pane's window with it: the window leaves it first.
    if (container_) {
        container_->hide();
        if (QWindow* window = pane_->windowHandle()) {
            window->setParent(nullptr);
        }
        delete container_.data();
    }
    view_.reset();
    pane_.reset();
}

void CGoogleMapDlgWrap::SetRecording(RecordingData recording) {
    recording_ = std::move(recording);
    route_ = recording_ ? RouteTiles(recording_->gps, kMapZoom) : std::vector<TileKey>{};
}

bool CGoogleMapDlgWrap::MapAvailable() {
    const bool isOnline = online();
    if (isOnline) {
        checkedOnline_ = true;
        return true;
    }
    // Offline (or drawn from the tile file): new tiles under the track (another recording), or
    // a connection just lost (tiles may have been kept meanwhile), ask the worker again.
    if (checkedOnline_ || route_ != checkedRoute_) {
        checkedOnline_ = false;
        checkedRoute_ = route_;
        atHand_ = false;
        const uint64_t check = ++checks_;
        tiles_->Check(route_, host_.get(), [this, check](bool any) {
            if (check == checks_) {
                atHand_ = any;
            }
        });
    }
    return atHand_;
}

QWidget* CGoogleMapDlgWrap::view() const {
    return view_.get();
}

QWidget* CGoogleMapDlgWrap::widget() const {
    return container_.data();
}

void CGoogleMapDlgWrap::ExecuteScript(const QString& script) {
    view_->page()->runJavaScript(script);
}

void CGoogleMapDlgWrap::Evaluate(const QString& script, std::function<void(const QVariant&)> done) {
    view_->page()->runJavaScript(script, [done = std::move(done)](const QVariant& v) { done(v); });
}

void CGoogleMapDlgWrap::Retranslate() {
    // Event markers take their names when the route is next drawn.
    if (pageReady_) {
        const QByteArray quoted =
            QJsonDocument(QJsonArray{OfflineBannerText()}).toJson(QJsonDocument::Compact);
        ExecuteScript(QStringLiteral("SetOfflineText(%1[0])").arg(QString::fromUtf8(quoted)));
    }
}

void CGoogleMapDlgWrap::MoveMarker() {
    if (pageReady_) {
        ExecuteScript(QStringLiteral("orbitgrplist.MoveMarker()"));
    }
}

bool CGoogleMapDlgWrap::ResetTrack(int recordingIndex) {
    if (!pageReady_) {
        return false;
    }
    for (const QString& script : TrackResetScripts(recordingIndex)) {
        ExecuteScript(script);
    }
    return true;
}

void CGoogleMapDlgWrap::SetPlayStatus(int kind) {
    switch (kind) {
        case 0:
            status_.clear();
            break;
        case 1:
            status_ = QStringLiteral("pause");
            break;
        case 2:
            status_ = QStringLiteral("stop");
            MoveMarker();
            break;
        default:
            break;
    }
}

void CGoogleMapDlgWrap::SetPosition(double latitude, double longitude) {
    latitude_ = latitude;
    longitude_ = longitude;
}

bool CGoogleMapDlgWrap::ShowMap(bool on) {
    if (on && !shown_ && !container_->isVisible()) {
        container_->show();
        shown_ = true;
        return true;
    }
    if (!on && shown_ && container_->isVisible()) {
        container_->hide();
        shown_ = false;
        return true;
    }
    return false;
}

}  // namespace tavrilo
