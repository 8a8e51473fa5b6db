// What the video view tells the main window: the picture's zoom steps and wheel, a double
// click, the context menu and its items, a resize; the player's notices go to the playback
// flow.

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <filesystem>

#include "files/c_source_open_dlg.h"
#include "maintenance/c_setting_dlg.h"
#include "ui/child_windows/c_movie_menu.h"
#include "ui/main/c_quovel_dlg.h"
#include "views/c_g_sensor_dlg.h"
#include "views/c_info_dlg.h"
#include "widgets/app_message.h"
#include "widgets/c_skin_button.h"
#include "widgets/c_skin_progress_bar_ctrl.h"
#include "widgets/c_skin_slider_ctrl.h"
#include "widgets/messages.h"

namespace tavrilo {

void ViewInput::OnPlayerOpened() {
    w_.flow_.OnPlayerOpened();
}

void ViewInput::OnPlayerEnded() {
    w_.flow_.OnPlayerEnded();
}

void ViewInput::OnPlayerFailed() {
    w_.flow_.OnPlayerFailed();
}

std::vector<MenuItem> ViewInput::ContextMenuItems() const {
    MenuContext c;
    c.fullScreen = w_.state_.fullScreen;
    c.layoutMode = w_.state_.layout;
    c.viewMode = w_.state_.projection;
    c.rateCode = w_.ctx_.RateCode;
    c.engineReady = w_.ctx_.Ready != 0;
    c.aspectMode = w_.ctx_.AspectMode;
    c.clipComplete = w_.clip_.marks_.complete();
    c.recordingPath = w_.state_.recordPath;
    if (!w_.state_.threeD || !w_.ctx_.Ready) {
        return BrowseMenu(c);
    }
    switch (w_.ctx_.PlayState) {
        case MovieState::kClosed:
            return BrowseMenu(c);
        case MovieState::kStopped:
            return BuildStoppedMenu(c);
        case MovieState::kPlaying:
            return BuildPlayingMenu(c);
        case MovieState::kPaused:
            c.paused = true;
            return BuildPlayingMenu(c);
    }
    return {};
}

void ViewInput::OnViewContextMenu(QPoint screen) {
    if (w_.flow_.opening_.busy ||
        (w_.ctx_.PlayState != MovieState::kClosed && w_.layout_.FramesLeft() < 10)) {
        return;  // refused at the end of a recording and while an opening runs
    }
    const std::vector<MenuItem> items = ContextMenuItems();
    if (items.empty()) {
        return;
    }
    CMovieMenu menu(items, w_.state_.fullScreen, &w_);
    const int id = menu.Track(screen);
    w_.ui_.movie->MenuShown();
    if (id != 0) {
        w_.OnCommand(id);
    }
}

QPoint ViewInput::ZoomCentre() const {
    return w_.state_.fullScreen ? QPoint(w_.ui_.movie->width() / 2, w_.ui_.movie->height() / 2)
                                : ComputeLayout(w_.state_.layout, false).zoomCentre;
}

void ViewInput::OnViewZoomStep(QPoint click) {
    if (w_.ui_.movie->width() <= 0 || w_.ui_.movie->height() <= 0) {
        return;
    }
    const PictureRect& p = w_.ctx_.VideoRect;
    const QRect picture(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1));
    w_.state_.zoom.Step(click, picture, QRect(0, 0, w_.ui_.movie->width(), w_.ui_.movie->height()),
                        ZoomCentre());
    w_.layout_.ApplyZoom();
}

void ViewInput::OnViewWheel(QPoint at, int notches) {
    // In up to the click's largest zoom, out back to none; the wheel never wraps round as
    // the clicks do.
    for (; notches > 0 && w_.state_.zoom.factor < kMaxZoom; --notches) {
        OnViewZoomStep(at);
    }
    if (notches < 0 && w_.state_.zoom.factor > 1.0f) {
        w_.state_.zoom.StepOut(-notches, ZoomCentre());
        w_.layout_.ApplyZoom();
    }
}

void ViewInput::OnViewDoubleClick() {
    if (w_.state_.fullScreen) {
        w_.layout_.LeaveFullScreen();
    } else {
        w_.layout_.EnterFullScreen();
    }
}

void ViewInput::OnViewResized() {
    w_.layout_.PlacePicture();
    w_.layout_.SendViewAspect();
}

}  // namespace tavrilo
