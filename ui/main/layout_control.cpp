// The main window's layouts, the panorama's wide arrangement with the detached map, full
// screen, the map-or-logo rule and the zoom; the busy cursor, the panels' enabled states and
// the enlarged picture.

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "files/c_filer_container_dlg.h"
#include "texts/trip_texts.h"
#include "texts/ui_texts.h"
#include "ui/child_windows/c_controller_dlg.h"
#include "ui/child_windows/c_movie_dialog.h"
#include "ui/child_windows/panel_placeholder.h"
#include "ui/main/button_states.h"
#include "ui/main/c_quovel_dlg.h"
#include "views/c_g_sensor_dlg.h"
#include "views/c_info_dlg.h"
#include "widgets/c_logo_dlg.h"
#include "widgets/c_skin_button.h"
#include "widgets/c_skin_progress_bar_ctrl.h"
#include "widgets/c_skin_slider_ctrl.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

// An empty rectangle only hides the widget; its previous geometry is left as it was.
void Place(QWidget* w, const QRect& r) {
    w->setVisible(!r.isEmpty());
    if (!r.isEmpty()) {
        w->setGeometry(r);
    }
}

}  // namespace

// The order matters: the fixed size and position come first, then the children, then a zoom reset
// to the layout's zoom centre, which ApplyZoom then uses.
void LayoutControl::SetLayout(int layout) {
    w_.state_.layout = layout;
    // Every layout keeps the window's top-left corner and its fixed size.
    w_.setFixedSize(kMainWindowSize);
    w_.move(w_.state_.windowPosition);
    PlaceChildren();
    ResetZoom();
    ApplyZoom();
    UpdateTooltips();
    w_.update();
}

void LayoutControl::UpdateTooltips() {
    w_.ui_.sizeButton->setToolTip(UiText(SizeTooltipSlot(w_.state_.layout)));
    // Slot 11: the map switch in layout 0, the view reset in the larger layouts.
    w_.ui_.bar[11]->setToolTip(UiText(w_.state_.layout == 0 ? 155 : 160));
}

void LayoutControl::PlaceChildren() {
    // The wide arrangement needs all three: layout 0, the wide flag and projection 4, the
    // panorama.
    const bool wide = w_.state_.layout == 0 && w_.state_.wide && w_.state_.projection == 4;
    const LayoutRects r = ComputeLayout(w_.state_.layout, wide);
    w_.ui_.videoContainer->setGeometry(r.video);
    Place(w_.ui_.seek, r.seekSlider);
    Place(w_.ui_.info, r.infoPanel);
    w_.ui_.info->SetLayout(w_.state_.layout);
    Place(w_.ui_.pad, r.pad);
    Place(w_.ui_.graph, r.graph);
    Place(w_.ui_.files, r.fileManager);
    w_.ui_.files->SetLayout(w_.state_.layout);
    for (int slot = 0; slot < kButtonCount; ++slot) {
        Place(w_.ui_.bar[static_cast<size_t>(slot)], r.buttons[static_cast<size_t>(slot)]);
    }
    w_.ui_.bar[11]->SetImageStrip(w_.state_.layout == 0 ? 358 : 364);
    w_.ui_.closeButton->setGeometry(r.close);
    w_.ui_.sizeButton->setGeometry(r.size);
    w_.ui_.minimiseButton->setGeometry(r.minimise);
    for (QWidget* w :
         {static_cast<QWidget*>(w_.ui_.closeButton), static_cast<QWidget*>(w_.ui_.sizeButton),
          static_cast<QWidget*>(w_.ui_.minimiseButton)}) {
        w->show();
    }
    Place(w_.ui_.volumeSlider, r.volume);
    w_.ui_.progress->setGeometry(r.progress);
    w_.ui_.progress->raise();
    // The map and the logo: in the main window, or in the detached frame of the panorama.
    QWidget* home = wide ? static_cast<QWidget*>(w_.ui_.mapFrame) : &w_;
    // In the detached frame the map has a fixed rectangle; otherwise it always takes layout 0's
    // map-or-logo rectangle, whatever the current layout.
    const QRect mapRect = wide ? QRect(0, 20, 386, 405) : ComputeLayout(0, false).mapOrLogo;
    for (QWidget* w : {static_cast<QWidget*>(w_.ui_.map), static_cast<QWidget*>(w_.ui_.logo)}) {
        // Qt hides a widget when its parent changes, so the visibility is saved first and set
        // again after the move.
        if (w->parentWidget() != home) {
            const bool visible = w->isVisible();
            w->setParent(home);
            w->setVisible(visible);
        }
        w->setGeometry(mapRect);
    }
    // The detached frame appears only in the wide arrangement outside full screen; in every other
    // case it is hidden.
    if (wide && !w_.state_.fullScreen) {
        w_.ui_.mapFrame->ShowAtRemembered();
    } else {
        w_.ui_.mapFrame->hide();
    }
    ApplyMapOrLogo();
    UpdateButtons();
}

// Any one of these conditions rules the map out, and so does a recording without GPS points.
bool LayoutControl::MapWanted() const {
    if (w_.state_.mapHidden || !w_.state_.hasFix || w_.ctx_.Ready == 0 ||
        w_.flow_.currentIndex_ < 0 || !w_.ui_.mapWrap->MapAvailable()) {
        return false;
    }
    return w_.flow_.recording_ && !w_.flow_.recording_->gps.empty();
}

// The rule is applied again only when the connection differs from the state recorded last time or
// the map's visibility disagrees with MapWanted.
void LayoutControl::RefreshMapOrLogo() {
    if (w_.ui_.mapWrap->connected() != w_.state_.mapConnected ||
        w_.ui_.map->isVisible() != MapWanted()) {
        ApplyMapOrLogo();
    }
}

void LayoutControl::ApplyMapOrLogo() {
    const bool connected = w_.ui_.mapWrap->connected();
    w_.state_.mapConnected = connected;
    // The map itself shows only in layout 0 outside full screen; in the other layouts it stays
    // hidden even when wanted.
    const bool inWindow = w_.state_.layout == 0 && !w_.state_.fullScreen;
    if (MapWanted()) {
        w_.ui_.map->setVisible(inWindow);
        // While the map is wanted the logo is asked to hide.
        w_.ui_.logo->RequestShow(false, !w_.state_.fullScreen);
        return;
    }
    w_.ui_.map->hide();
    if (inWindow) {
        w_.ui_.logo->SetPicture(ChooseLogoPicture(w_.state_.mapCheckActive, connected));
        w_.ui_.logo->RequestShow(true, true);
    } else {
        w_.ui_.logo->RequestShow(false, !w_.state_.fullScreen);
    }
}

void LayoutControl::SetProjection(int mode, bool wide) {
    // Without 3D the projection is forced to 2, and wide holds only for projection 4: 3D off, mode
    // 4, wide true gives projection 2 and wide false.
    w_.state_.projection = w_.state_.threeD ? mode : 2;
    w_.state_.wide = w_.state_.projection == 4 && wide;
    w_.ui_.movie->SetViewMode(w_.state_.projection);
    w_.ops_.SetViewType(&w_.ctx_, w_.state_.projection);
    // In full screen only the video rectangle and the aspect change; otherwise every child is
    // placed again.
    if (w_.state_.fullScreen) {
        w_.ui_.videoContainer->setGeometry(FullScreenVideoRect(w_.rect(), w_.state_.projection));
        SendViewAspect();
    } else {
        PlaceChildren();
    }
    ResetZoom();
    ApplyZoom();
    w_.update();
}

QRect LayoutControl::Monitor() const {
    // The monitor is the one under the window's top-left corner, falling back to the widget's own
    // screen.
    const QScreen* screen = QGuiApplication::screenAt(w_.frameGeometry().topLeft());
    if (screen == nullptr) {
        screen = w_.screen();
    }
    return screen->geometry();
}

int LayoutControl::FramesLeft() const {
    const int64_t frames = GetEngineOps().GetFrameCount(const_cast<EngineContext*>(&w_.ctx_));
    const int32_t position = GetEngineOps().GetPosition(const_cast<EngineContext*>(&w_.ctx_));
    // A negative position counts as 0: 300 frames at position -1 gives 300 frames left.
    return static_cast<int>(frames - std::max(position, 0));
}

bool LayoutControl::EnterFullScreen() {
    // Refused when full screen is already on, or when an open recording has fewer than 10 frames
    // left.
    if (w_.state_.fullScreen || (w_.ctx_.PlayState != MovieState::kClosed && FramesLeft() < 10)) {
        return false;
    }
    // Playback is paused while the window is rearranged, and the remembered state is restored at
    // the end.
    w_.state_.resumeState = w_.ctx_.PlayState;
    if (w_.ctx_.PlayState == MovieState::kStopped || w_.ctx_.PlayState == MovieState::kPlaying) {
        w_.ops_.Pause(&w_.ctx_);
    }
    w_.state_.fullScreen = true;
    for (QWidget* w : std::initializer_list<QWidget*>{
             w_.ui_.graph, w_.ui_.seek, w_.ui_.volumeSlider, w_.ui_.info, w_.ui_.files, w_.ui_.pad,
             w_.ui_.closeButton, w_.ui_.sizeButton, w_.ui_.minimiseButton, w_.ui_.map,
             w_.ui_.progress}) {
        w->hide();
    }
    for (CSkinButton* b : w_.ui_.bar) {
        b->hide();
    }
    w_.ui_.mapFrame->hide();
    ApplyMapOrLogo();
    // The window covers the monitor. It is not made topmost: on X11 that recreates the native
    // windows, the video's surface included, under the presenter drawing into it.
    const QRect monitor = Monitor();
    // The fixed size set by SetLayout is lifted so the window can take the monitor's whole
    // geometry.
    w_.setMinimumSize(0, 0);
    w_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w_.setGeometry(monitor);
    w_.ui_.videoContainer->setGeometry(
        FullScreenVideoRect(QRect(QPoint(0, 0), monitor.size()), w_.state_.projection));
    SendViewAspect();
    // The zoom is centred on the monitor, e.g. (960, 540) on a 1920×1080 monitor.
    w_.state_.zoom.Reset(QPoint(monitor.width() / 2, monitor.height() / 2));
    if (w_.state_.resumeState == MovieState::kStopped) {
        w_.ops_.Stop(&w_.ctx_);
    } else if (w_.state_.resumeState == MovieState::kPlaying) {
        w_.ops_.Play(&w_.ctx_);
    }
    w_.update();
    return true;
}

void LayoutControl::LeaveFullScreen() {
    if (!w_.state_.fullScreen) {
        return;
    }
    // The same pause and resume as on entry; SetLayout brings back the fixed size and the
    // remembered position.
    const MovieState was = w_.ctx_.PlayState;
    if (was == MovieState::kStopped || was == MovieState::kPlaying) {
        w_.ops_.Pause(&w_.ctx_);
    }
    w_.state_.fullScreen = false;
    // Leaving full screen always switches back to keeping the recording's aspect.
    w_.state_.aspect = true;
    w_.ops_.SetAspectMode(&w_.ctx_, 1);
    SetLayout(w_.state_.layout);
    if (was == MovieState::kStopped) {
        w_.ops_.Stop(&w_.ctx_);
    } else if (was == MovieState::kPlaying) {
        w_.ops_.Play(&w_.ctx_);
    }
}

void LayoutControl::ResetZoom() {
    if (w_.state_.fullScreen) {
        const QRect m = Monitor();
        w_.state_.zoom.Reset(QPoint(m.width() / 2, m.height() / 2));
    } else {
        w_.state_.zoom.Reset(ComputeLayout(w_.state_.layout, false).zoomCentre);
    }
}

void LayoutControl::SendViewAspect() {
    w_.ops_.SetViewAspect(&w_.ctx_, w_.ui_.movie->width(), w_.ui_.movie->height());
    // The flat views keep the recording's aspect when asked to; the sphere and the panorama are
    // camera views of the view's own aspect (handed over just above) and fill it.
    const bool flat = w_.state_.projection == 1 || w_.state_.projection == 2;
    // Example: projection 4 sends mode 0; projection 1 with the aspect flag on sends mode 1.
    w_.ops_.SetAspectMode(&w_.ctx_, flat && w_.state_.aspect ? 1 : 0);
}

void LayoutControl::UpdateButtons() {
    ButtonContext c;
    c.listSize = static_cast<int>(w_.ui_.files->rows().size());
    c.currentIndex = w_.flow_.currentIndex_;
    c.loaded = w_.ctx_.MovieLoaded != 0;
    c.playState = w_.ctx_.PlayState;
    c.position = w_.ui_.seek->pos();
    c.rateCode = w_.ctx_.RateCode;
    c.sourceKind = w_.ui_.files->sourceKind();
    c.layout = w_.state_.layout;
    c.threeD = w_.state_.threeD;
    c.projection = w_.state_.projection;
    // The bar counts as busy while an opening is in progress or a file job runs.
    c.busy = w_.flow_.opening_.busy || w_.jobs_.runner_.running();
    c.csvAvailable = w_.state_.csvAvailable;
    const auto on = ComputeButtonStates(c);
    for (int slot = 0; slot < kButtonCount; ++slot) {
        w_.ui_.bar[static_cast<size_t>(slot)]->setEnabled(on[static_cast<size_t>(slot)]);
    }
    // The panels are only enabled here, when nothing is busy; turning them off is left to the
    // callers of SetPanelsEnabled.
    if (!c.busy) {
        SetPanelsEnabled(true, true);
    }
    // The pad turns only a recording on show, in the sphere and the panorama.
    w_.ui_.pad->SetButtonsEnabled(PadButtonStates(
        w_.state_.projection, c.busy || c.listSize == 0 || !w_.flow_.opening_.loaded()));
}

void LayoutControl::PlacePicture() {
    // Nothing is handed to the engine while no recording is open.
    if (w_.ctx_.PlayState == MovieState::kClosed) {
        return;
    }
    const ZoomState& z = w_.state_.zoom;
    w_.ops_.SetZoom(&w_.ctx_, z.centre.x(), z.centre.y(), z.offset.x(), z.offset.y(), z.factor, 1);
}

void LayoutControl::ApplyZoom() {
    const ZoomState& z = w_.state_.zoom;
    w_.ui_.movie->SetZoom(z.factor);
    // A zoom of zero or below is replaced by 1 before it is used.
    w_.moment_.zoom = w_.moment_.zoom <= 0 ? 1.0f : w_.moment_.zoom;
    // In full screen the flat projections keep the aspect that was sent on entry; only projections
    // 3 and above send it again.
    if (w_.state_.projection >= 3 || !w_.state_.fullScreen) {
        SendViewAspect();
    }
    // Only the panorama at a factor whose integer part is 1 (1.0 to 1.99) has vertical turned off.
    const bool vertical = !(w_.state_.projection == 4 && static_cast<int>(z.factor) == 1);
    ViewZoomAt(w_.moment_, w_.ui_.movie->width(), w_.ui_.movie->height(), *w_.ui_.movie, vertical,
               z.point.x(), z.point.y(), z.factor);
}

void LayoutControl::SyncBusyCursor() {
    // The override cursor is a stack in Qt, so the flag makes each set matched by exactly one
    // restore.
    const bool on = w_.flow_.opening_.busy;
    if (on == w_.state_.cursorBusy) {
        return;
    }
    w_.state_.cursorBusy = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void LayoutControl::SetPanelsEnabled(bool on, bool keepList) {
    // Disabling the widget that has the keyboard moves it on; it comes back when the panels do.
    QWidget* focus = QApplication::focusWidget();
    // The focus is remembered only once per wait, and only when it lies in this window.
    if (!on && focus != nullptr && focus->window() == &w_ && !focusBeforeWait_) {
        focusBeforeWait_ = focus;
    }
    for (CSkinButton* b : {w_.ui_.closeButton, w_.ui_.sizeButton, w_.ui_.minimiseButton}) {
        b->setEnabled(on);
    }
    w_.ui_.info->setEnabled(on);
    w_.ui_.files->tree()->setEnabled(on);
    // With keepList the recording list stays enabled while the rest of the panels are off.
    w_.ui_.files->list()->setEnabled(on || keepList);
    for (int i = 0; i < kFilterButtons; ++i) {
        w_.ui_.files->filterButton(i)->setEnabled(on);
    }
    if (!on) {
        w_.ui_.pad->DisableAll();
    } else if (focusBeforeWait_) {
        // The remembered widget gets the focus back only if it is still enabled and visible; the
        // pointer is cleared in either case.
        if (focusBeforeWait_->isEnabled() && focusBeforeWait_->isVisible()) {
            focusBeforeWait_->setFocus(Qt::OtherFocusReason);
        }
        focusBeforeWait_.clear();
    }
}

void LayoutControl::UpdateRateLabel() {
    w_.ui_.info->SetRateText(
        QString::fromStdString(RateText(w_.ctx_.RateCode, w_.ctx_.Ready != 0)));
}

void LayoutControl::SetEnlarged(bool on) {
    w_.state_.enlarged = on;
    w_.ui_.files->SetBusyPicture(on);
    w_.ui_.info->update();
    // Leaving the enlarged picture puts the zoom back at the layout's centre and applies it.
    if (!on) {
        ResetZoom();
        ApplyZoom();
    }
}

}  // namespace tavrilo
