/*
 * The native OpenGL window that shows the video and turns mouse input into view changes. It wraps
 * engine calls on the shared EngineContext through ops_ and passes itself to ViewDrag as the view.
 * Left drags move the orientation directly. A fast release hands the shared CMoment to a momentum
 * thread that keeps dragging every 30 ms until MomentumStep stops it. momentMutex_ guards the
 * moment, coast_ and zoom_ between the GUI thread and that thread. A single-click timer and a
 * double-click guard timer separate click zooms from double clicks. Engine messages, context
 * menus, wheel and resizes are forwarded to the host.
 */
#include "ui/child_windows/c_movie_static.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QStyleHints>
#include <QWheelEvent>

#include "ui/child_windows/movie_interaction.h"
#include "video/present/player.h"
#include "video/render/present_engine.h"
#include "widgets/app_message.h"
#include "widgets/c_resource_image.h"

namespace tavrilo {

CMovieStatic::CMovieStatic(EngineContext& ctx, MovieViewHost& host, CMoment& moment)
    : ctx_(ctx), ops_(GetEngineOps()), host_(host), moment_(moment) {
    setSurfaceType(QWindow::OpenGLSurface);
    setFormat(VideoSurfaceFormat());
    // A click on the picture must not move the keyboard focus into this native window, where
    // no key of the player's would be seen.
    setFlag(Qt::WindowDoesNotAcceptFocus);
    // Fires once after a still release; it is cancelled by a double click, a menu or StopTimers.
    singleClick_.setSingleShot(true);
    connect(&singleClick_, &QTimer::timeout, this, [this] { OnSingleClickTimer(); });
    // The guard timer re-checks every 500 ms until the button has been released after a double
    // click.
    guard_.setInterval(500);
    connect(&guard_, &QTimer::timeout, this, [this] { OnGuardTimer(); });
    // The momentum thread starts only after the timers are set up, and it sleeps until coast_ is
    // set.
    momentum_ = std::thread([this] { MomentumLoop(); });
}

CMovieStatic::~CMovieStatic() {
    {
        // The stop flag is set under the mutex so the loop's wait predicate cannot miss it.
        std::lock_guard lock(momentMutex_);
        stopMomentum_ = true;
    }
    wake_.notify_all();
    momentum_.join();
    delete blackContext_;
}

void CMovieStatic::SetZoom(float zoom) {
    // zoom_ is read by the momentum thread under the same mutex.
    std::lock_guard lock(momentMutex_);
    zoom_ = zoom;
}

void CMovieStatic::SetCustomCursor(bool on) {
    customCursor_ = on;
    if (on) {
        setCursor(QCursor(CResourceImage::Pixmap(191)));
    } else {
        unsetCursor();
    }
}

bool CMovieStatic::Open() const {
    return ctx_.Ready != 0 && ctx_.PlayState != MovieState::kClosed;
}

bool CMovieStatic::Ready() const {
    return ctx_.Ready != 0;
}
bool CMovieStatic::DragView(float dx, float dy, float zoom) {
    return ops_.DragView(&ctx_, dx, dy, zoom) != 0;
}
void CMovieStatic::CommitDrag() {
    if (Ready()) {
        ops_.CommitDrag(&ctx_);
    }
}
void CMovieStatic::Repaint() {
    ops_.Repaint(&ctx_);
}
int32_t CMovieStatic::PlayState() const {
    return static_cast<int32_t>(ctx_.PlayState);
}

void CMovieStatic::PostAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    tavrilo::PostAppMessage(this, message, wParam, lParam);
}

// Always succeeds and fills both outputs with the window's current size.
bool CMovieStatic::ClientSize(int32_t* width, int32_t* height) const {
    *width = this->width();
    *height = this->height();
    return true;
}

bool CMovieStatic::event(QEvent* e) {
    // MessageOf gives 0 for ordinary Qt events, which fall through to the checks below. Every
    // other application message is consumed.
    switch (MessageOf(e)) {
        case UWM_SESSION_READY:
            host_.OnPlayerOpened();
            return true;
        case UWM_SESSION_ENDED:
            host_.OnPlayerEnded();
            return true;
        case UWM_SESSION_FAILED:
            host_.OnPlayerFailed();
            return true;
        case 0:
            break;
        default:
            return true;  // UWM_SESSION_PAUSED and the rest: nothing to do
    }
    if (e->type() == QEvent::ContextMenu) {
        host_.OnViewContextMenu(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    // A right press opens the menu at once, besides the platform's context-menu event.
    if (e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        host_.OnViewContextMenu(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return true;
    }
    return QWindow::event(e);
}

void CMovieStatic::resizeEvent(QResizeEvent* e) {
    // The height is cached for the momentum thread, which uses viewHeight_ rather than calling
    // height().
    viewHeight_ = height();
    QWindow::resizeEvent(e);
    host_.OnViewResized();
}

void CMovieStatic::exposeEvent(QExposeEvent*) {
    RefreshPicture();
}

void CMovieStatic::RefreshPicture() {
    if (!isExposed()) {
        return;
    }
    // With a session open, the engine draws the frame itself.
    if (Open()) {
        ops_.Repaint(&ctx_);
        return;
    }
    // Nothing open: the view is black. The presenter's context is gone with the player.
    if (blackContext_ == nullptr) {
        // The clearing context is created once, on the first expose with nothing open, and kept
        // until destruction.
        blackContext_ = new QOpenGLContext;
        blackContext_->setFormat(requestedFormat());
        if (!blackContext_->create()) {
            return;
        }
    }
    if (blackContext_->makeCurrent(this)) {
        QOpenGLFunctions* gl = blackContext_->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        blackContext_->swapBuffers(this);
        blackContext_->doneCurrent();
    }
}

void CMovieStatic::StopTimers() {
    singleClick_.stop();
    // Stopping coasting and zeroing the speed under the lock makes the momentum thread's next step
    // see no movement.
    std::lock_guard lock(momentMutex_);
    coast_ = false;
    moment_.vx = moment_.vy = 0;
}

void CMovieStatic::MenuShown() {
    singleClick_.stop();
    // Clearing dragging_ makes moves after the menu stop turning the view until the next press.
    dragging_ = false;
}

void CMovieStatic::wheelEvent(QWheelEvent* e) {
    const int notches = wheel_.Take(e->angleDelta().y());
    // Notches are passed on only when enabled and the window has a nonzero size; the event is
    // accepted either way.
    if (enabled_ && notches != 0 && width() > 0 && height() > 0) {
        host_.OnViewWheel(e->position().toPoint(), notches);
    }
    e->accept();
}

void CMovieStatic::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWindow::mousePressEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    if (enabled_) {
        buttonReleased_ = false;
        dragging_ = true;
        last_ = press_ = p;
        // During the double-click guard, a press does not reset the moment and does not commit.
        if (!doubleClickGuard_) {
            // View modes 3 and 4 are the only ones in which dragging turns the view, and only they
            // show the closed hand.
            if (viewMode_ == 3 || viewMode_ == 4) {
                setCursor(Qt::ClosedHandCursor);
            }
            std::lock_guard lock(momentMutex_);
            coast_ = false;
            moment_.Clear();
            CommitDrag();  // also ends a running momentum, whose next step sees no speed
            moment_.x = p.x();
            moment_.y = p.y();
        }
    }
}

void CMovieStatic::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (enabled_ && dragging_ && !skipNextMove_ && (viewMode_ == 3 || viewMode_ == 4)) {
        std::lock_guard lock(momentMutex_);
        // The speed is the move since the last point, clamped to ±100; for example, a jump of 150
        // pixels to the right gives vx = 100.
        moment_.vx = std::clamp(p.x() - moment_.x, -100, 100);
        moment_.vy = std::clamp(p.y() - moment_.y, -100, 100);
        moment_.x = p.x();
        moment_.y = p.y();
        if (!ViewDrag(moment_, height(), *this, true, p.x() - last_.x(),
                      viewMode_ == 4 ? 0 : p.y() - last_.y(), zoom_)) {
            moment_.Clear();
            CommitDrag();
        }
        last_ = p;
        CommitDrag();  // every move becomes the new base of the orientation
    }
    // skipNextMove_ drops exactly one move, whatever state that move arrives in.
    skipNextMove_ = false;
}

void CMovieStatic::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !enabled_) {
        return;
    }
    buttonReleased_ = true;
    dragging_ = false;
    // The release that ends a double click only clears the guard; it starts no single click and no
    // momentum.
    if (doubleClickGuard_) {
        doubleClickGuard_ = false;
        unsetCursor();
        return;
    }
    release_ = e->position().toPoint();
    CommitDrag();
    std::unique_lock lock(momentMutex_);
    // Only a nearly still release, at 3 or less on both axes, can become a single-click zoom, and
    // only after the platform's double-click interval.
    if (std::abs(moment_.vx) <= 3 && std::abs(moment_.vy) <= 3) {
        singleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }
    // Momentum needs a turning view mode, a release away from the press, and StartsMomentum's
    // approval of the path and speed.
    if ((viewMode_ == 3 || viewMode_ == 4) && release_ != press_ &&
        StartsMomentum(press_, release_, moment_.vx, moment_.vy)) {
        coast_ = true;
        momentumSteps_ = 0;
        lock.unlock();
        wake_.notify_all();
    }
    if (customCursor_) {
        setCursor(QCursor(CResourceImage::Pixmap(191)));
    } else {
        unsetCursor();
    }
}

void CMovieStatic::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    singleClick_.stop();
    dragging_ = false;
    // The guard makes the rest of this click sequence ignored by press and release, until the
    // guard timer sees the button up.
    doubleClickGuard_ = true;
    unsetCursor();
    host_.OnViewDoubleClick();
    guard_.start();
}

void CMovieStatic::OnSingleClickTimer() {
    // A press and release on the same point zoom by one step at the last position.
    if (release_ == press_) {
        host_.OnViewZoomStep(last_);
    }
}

void CMovieStatic::OnGuardTimer() {
    if (buttonReleased_) {
        doubleClickGuard_ = false;
        guard_.stop();
    }
}

bool CMovieStatic::coasting() const {
    std::lock_guard lock(momentMutex_);
    return coast_;
}

void CMovieStatic::MomentumLoop() {
    // The lock is held for the whole loop apart from the waits, so each step's ViewDrag runs while
    // the GUI thread is kept out of the moment.
    std::unique_lock lock(momentMutex_);
    while (!stopMomentum_) {
        wake_.wait(lock, [this] { return coast_ || stopMomentum_; });
        if (stopMomentum_) {
            return;
        }
        // When MomentumStep reports the end, coasting stops, the orientation is committed, and the
        // thread waits again.
        if (!MomentumStep(moment_, viewMode_)) {
            coast_ = false;
            CommitDrag();
            continue;
        }
        ++momentumSteps_;
        ViewDrag(moment_, viewHeight_, *this, true, moment_.accX, moment_.accY, zoom_);
        // This pause ends early only on stop. Clearing coast_ is seen at the next step, through
        // the wait predicate.
        wake_.wait_for(lock, std::chrono::milliseconds(30),
                       [this] { return stopMomentum_.load(); });
    }
}

}  // namespace tavrilo
