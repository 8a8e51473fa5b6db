// tavrilo-play: a small development window that plays one recording through the engine, with
// the mouse drag of the 360 view. The main window replaces it as the user's entry point later.

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "platform/memory.h"
#include "video/present/ffmpeg_backend.h"
#include "video/present/frame_presenter.h"
#include "video/present/player.h"
#include "video/render/present_engine.h"
#include "video/render/view_control.h"

namespace {

using namespace tavrilo;

// The first event type after Qt's reserved range; event() recognises engine messages by it.
constexpr QEvent::Type kEngineEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// An engine message delivered to the window's thread.
class EngineEvent : public QEvent {
  public:
    // Carries only the message; PostAppMessage drops its two other arguments.
    explicit EngineEvent(uint32_t m) : QEvent(kEngineEvent), message(m) {}
    uint32_t message;
};

// A Qt window that is also the engine's message target and the view target the shared drag code
// drives. main uses it in this order: construct, show, Open, run the event loop, then Close.
class PlayWindow : public QWindow, public MessageTarget, public ViewTarget {
  public:
    // Keeps the command-line choices; they are applied only once the engine reports the session
    // ready.
    PlayWindow(int view, int rate, long long seek, bool stats)
        : view_(view), rate_(rate), seek_(seek), stats_(stats) {
        setSurfaceType(QWindow::OpenGLSurface);
        setFormat(VideoSurfaceFormat());
        resize(722, 406);
        setTitle("tavrilo-play");
    }

    // Init runs before the context fields are set and OpenMovie is called, and it registers this
    // window to receive the engine's messages. opened_ is taken just before OpenMovie, so --stats
    // measures the time until the session is ready. Only a return of 1 counts as opened.
    bool Open(const std::string& path, size_t keptBytes) {
        ops_.Init(&ctx_, this);
        ctx_.Ready = 1;
        ctx_.MakePlayer = MakeFfmpegPlayer;
        ctx_.PlayingKeptBytes = keptBytes;
        opened_ = std::chrono::steady_clock::now();
        return ops_.OpenMovie(&ctx_, path.c_str()) == 1;
    }
    void Close() {
        // Closes the movie before shutting the engine down; main also calls this after a failed
        // Open.
        ops_.CloseMovie(&ctx_);
        ops_.Shutdown(&ctx_);
    }

    // MessageTarget: from any thread.
    void PostAppMessage(uint32_t message, intptr_t, intptr_t) override {
        // postEvent may be called from any thread and Qt takes ownership of the event, so the
        // message is handled later on the window's thread, in event().
        QCoreApplication::postEvent(this, new EngineEvent(message));
    }
    bool ClientSize(int32_t* w, int32_t* h) const override {
        *w = width();
        *h = height();
        return true;
    }

    // ViewTarget over the engine's view slots.
    bool Ready() const override { return ctx_.Ready != 0; }
    bool DragView(float dx, float dy, float zoom) override {
        return ops_.DragView(&ctx_, dx, dy, zoom) != 0;
    }
    void CommitDrag() override { ops_.CommitDrag(&ctx_); }
    void Repaint() override { ops_.Repaint(&ctx_); }
    int32_t PlayState() const override { return static_cast<int32_t>(ctx_.PlayState); }

  protected:
    // Engine events are consumed here; every other event goes on to QWindow's handling.
    bool event(QEvent* e) override {
        if (e->type() == kEngineEvent) {
            OnEngine(static_cast<EngineEvent*>(e)->message);
            return true;
        }
        return QWindow::event(e);
    }
    // Keeps the engine's picture fitted to the new window size.
    void resizeEvent(QResizeEvent*) override { PlacePicture(); }
    void mousePressEvent(QMouseEvent* e) override {
        dragging_ = true;
        last_ = e->position().toPoint();
        // A press starts a fresh drag: the moment is cleared and any drag in progress is
        // committed, so the new drag starts from the view as it stands.
        moment_.Clear();
        CommitDrag();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The flat view ignores drags. Panorama turns only sideways, so its vertical move is
        // zeroed below.
        if (!dragging_ || (view_ != VIEW_SPHERE && view_ != VIEW_PANORAMA)) {
            return;
        }
        const QPoint p = e->position().toPoint();
        // Moves by the distance since the last event, then commits, so each move builds on the one
        // before it.
        ViewDrag(moment_, height(), *this, true, p.x() - last_.x(),
                 view_ == VIEW_PANORAMA ? 0 : p.y() - last_.y(), moment_.zoom);
        last_ = p;
        CommitDrag();
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }
    // Any key ends the program.
    void keyPressEvent(QKeyEvent*) override { QCoreApplication::quit(); }

  private:
    void PlacePicture() {
        // Resets to zoom 1 about the window centre and gives the engine the window's aspect. Runs
        // on every resize and when the session becomes ready.
        ops_.SetZoom(&ctx_, width() / 2, height() / 2, 0, 0, 1.0f, 1);
        ops_.SetViewAspect(&ctx_, width(), height());
    }

    void OnEngine(uint32_t message) {
        // The view type, placement, rate and seek are all set before Play starts playback. A
        // negative seek means no seek.
        if (message == UWM_SESSION_READY) {
            if (stats_) {
                std::printf("first frame %.1f ms after OpenMovie\n", MsSince(opened_));
            }
            ops_.SetViewType(&ctx_, view_);
            PlacePicture();
            ops_.SetRate(&ctx_, rate_);
            if (seek_ >= 0) {
                ops_.SeekFrame(&ctx_, seek_);
            }
            started_ = std::chrono::steady_clock::now();
            ops_.Play(&ctx_);
        } else if (message == UWM_SESSION_ENDED) {
            // Statistics are printed only for the ffmpeg player; any other player type gives null
            // here and skips them.
            auto* access = dynamic_cast<FfmpegPlayerAccess*>(ctx_.Player.get());
            if (stats_ && access != nullptr) {
                const FramePresenter& p = access->presenter();
                const double seconds =
                    MsSince(started_) / 1000.0 - 0.2;  // less the end notice's delay
                // For example, 900 frames presented over 30.0 seconds prints 30.0 frames/s.
                std::printf("frames presented %lld, late %lld, %.1f frames/s over %.2f s\n",
                            static_cast<long long>(p.framesPresented()),
                            static_cast<long long>(p.framesLate()),
                            static_cast<double>(p.framesPresented()) / seconds, seconds);
            }
            QCoreApplication::quit();
        }
    }
    static double MsSince(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t)
            .count();
    }

    // Engine operations are reached through this table, and each one takes ctx_, which holds the
    // state they share.
    const EngineOps& ops_ = GetEngineOps();
    mutable EngineContext ctx_;
    int view_, rate_;
    long long seek_;
    bool stats_;
    bool dragging_ = false;
    QPoint last_;
    CMoment moment_;
    std::chrono::steady_clock::time_point opened_, started_;
};

int Usage() {
    std::fputs(
        "usage: tavrilo-play FILE [--view flat|sphere|panorama] [--rate CODE] [--seek FRAME] "
        "[--kept-mb MIB] [--stats]\n",
        stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    tavrilo::ReturnLargeBlocksWhenFreed();  // as the viewer does
    // Created before the arguments are read: QGuiApplication takes its own options out of argv and
    // lowers argc, so the loop below sees only this program's options.
    QGuiApplication app(argc, argv);
    std::string file;
    int view = VIEW_SPHERE, rate = 1;
    long long seek = -1;
    size_t keptBytes = 0;
    bool stats = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A missing value comes back as an empty string, which atoi, atoll and atol read as 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--view") {
            const std::string v = next();
            // An unknown name yields 0, which is treated as a usage error.
            view = v == "flat"       ? VIEW_FLAT
                   : v == "panorama" ? VIEW_PANORAMA
                   : v == "sphere"   ? VIEW_SPHERE
                                     : 0;
            if (view == 0) {
                return Usage();
            }
        } else if (a == "--rate") {
            // There is no range check here: a non-number sets the rate to 0.
            rate = std::atoi(next().c_str());
        } else if (a == "--seek") {
            seek = std::atoll(next().c_str());
        } else if (a == "--kept-mb") {
            const long mib = std::atol(next().c_str());
            if (mib < 1) {
                return Usage();
            }
            // Converts MiB to bytes: 64 becomes 64 << 20 = 67108864.
            keptBytes = static_cast<size_t>(mib) << 20;
        } else if (a == "--stats") {
            stats = true;
        } else if (file.empty() && a.rfind("--", 0) != 0) {
            file = a;
        } else {
            return Usage();
        }
    }
    if (file.empty()) {
        return Usage();
    }
    PlayWindow window(view, rate, seek, stats);
    window.show();
    // Close runs even after a failed Open, to shut down the engine that Init started.
    if (!window.Open(file, keptBytes)) {
        std::fprintf(stderr, "tavrilo-play: cannot open %s\n", file.c_str());
        window.Close();
        return 1;
    }
    // The loop ends through QCoreApplication::quit, on a key press or when the session ends.
    const int rc = app.exec();
    window.Close();
    return rc;
}
