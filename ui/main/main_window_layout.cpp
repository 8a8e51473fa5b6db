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
#include "ui/main/button_states.h"
#include "ui/main/c_controller_dlg.h"
#include "ui/main/c_movie_dialog.h"
#include "ui/main/c_quovel_dlg.h"
#include "ui/main/panel_placeholder.h"
#include "views/c_g_sensor_dlg.h"
#include "views/c_info_dlg.h"
#include "widgets/c_logo_dlg.h"
#include "widgets/c_skin_button.h"
#include "widgets/c_skin_progress_bar_ctrl.h"
#include "widgets/c_skin_slider_ctrl.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

// An empty rectangle means hidden; the widget then keeps its last geometry until a later layout
// shows it again.
void Place(QWidget* w, const QRect& r) {
    w->setVisible(!r.isEmpty());
    if (!r.isEmpty()) {
        w->setGeometry(r);
    }
}

}  // namespace

void CquovelDlg::SetLayout(int layout) {
    // Stored first because PlaceChildren, ResetZoom and the tooltip all read the layout from
    // state_.
    state_.layout = layout;
    // Every layout keeps the window's top-left corner and its fixed size.
    setFixedSize(kMainWindowSize);
    // Restores the remembered top-left, which matters when coming back from full screen.
    move(state_.windowPosition);
    PlaceChildren();
    ResetZoom();
    ApplyZoom();
    UpdateSizeTooltip();
    update();
}

void CquovelDlg::UpdateSizeTooltip() {
    sizeButton_->setToolTip(UiText(SizeTooltipSlot(state_.layout)));
}

void CquovelDlg::PlaceChildren() {
    // state_.wide survives a switch to layouts 1 and 2, so the layout is checked here as well as
    // the projection.
    const bool wide = state_.layout == 0 && state_.wide && state_.projection == 4;
    const LayoutRects r = ComputeLayout(state_.layout, wide);
    // Set directly rather than through Place: the video container is never hidden by a layout.
    videoContainer_->setGeometry(r.video);
    Place(seek_, r.seekSlider);
    Place(info_, r.infoPanel);
    info_->SetLayout(state_.layout);
    Place(pad_, r.pad);
    Place(graph_, r.graph);
    Place(files_, r.fileManager);
    files_->SetLayout(state_.layout);
    for (int slot = 0; slot < kButtonCount; ++slot) {
        Place(bar_[static_cast<size_t>(slot)], r.buttons[static_cast<size_t>(slot)]);
    }
    // Slot 11: the map switch in layout 0, the view reset in the larger layouts.
    CSkinButton* slot11 = bar_[11];
    slot11->SetImageStrip(state_.layout == 0 ? 358 : 364);
    slot11->setToolTip(UiText(state_.layout == 0 ? 155 : 160));
    closeButton_->setGeometry(r.close);
    sizeButton_->setGeometry(r.size);
    minimiseButton_->setGeometry(r.minimise);
    // The window buttons skip Place because they are never empty, but EnterFullScreen hides them,
    // so they are shown again here.
    for (QWidget* w : {static_cast<QWidget*>(closeButton_), static_cast<QWidget*>(sizeButton_),
                       static_cast<QWidget*>(minimiseButton_)}) {
        w->show();
    }
    Place(volumeSlider_, r.volume);
    // Not passed through Place, so its visibility is left alone; raise keeps it above the layout 0
    // video area, which it overlaps from y 410 down.
    progress_->setGeometry(r.progress);
    progress_->raise();
    // The map and the logo: in the main window, or in the detached frame of the panorama.
    QWidget* home = wide ? static_cast<QWidget*>(mapFrame_) : this;
    // In the window the map always takes layout 0's rectangle (728, 26, 386 by 405). In the
    // detached frame it is the same size, 20 pixels down.
    const QRect mapRect = wide ? QRect(0, 20, 386, 405) : ComputeLayout(0, false).mapOrLogo;
    for (QWidget* w : {static_cast<QWidget*>(map_), static_cast<QWidget*>(logo_)}) {
        if (w->parentWidget() != home) {
            const bool visible = w->isVisible();
            // In Qt, reparenting hides a widget, so the visibility read just before is put back
            // afterwards.
            w->setParent(home);
            w->setVisible(visible);
        }
        w->setGeometry(mapRect);
    }
    // The detached frame shows only in the wide arrangement outside full screen.
    if (wide && !state_.fullScreen) {
        mapFrame_->ShowAtRemembered();
    } else {
        mapFrame_->hide();
    }
    ApplyMapOrLogo();
    UpdateButtons();
}

bool CquovelDlg::MapWanted() const {
    // The map needs a fix, a ready engine, a current recording, an available map and not being
    // hidden by the map switch. It also needs GPS points in the recording.
    if (state_.mapHidden || !state_.hasFix || ctx_.Ready == 0 || currentIndex_ < 0 ||
        !mapWrap_->MapAvailable()) {
        return false;
    }
    return recording_ && !recording_->gps.empty();
}

void CquovelDlg::RefreshMapOrLogo() {
    // Reapplies only when the connection changed since the last ApplyMapOrLogo or the map's
    // visibility disagrees with MapWanted.
    if (mapWrap_->connected() != state_.mapConnected || map_->isVisible() != MapWanted()) {
        ApplyMapOrLogo();
    }
}

void CquovelDlg::ApplyMapOrLogo() {
    const bool connected = mapWrap_->connected();
    // Kept so RefreshMapOrLogo can tell when the connection changes.
    state_.mapConnected = connected;
    const bool inWindow = state_.layout == 0 && !state_.fullScreen;
    if (MapWanted()) {
        // A wanted map is visible only in layout 0 outside full screen; elsewhere it stays hidden
        // though wanted.
        map_->setVisible(inWindow);
        logo_->RequestShow(false, !state_.fullScreen);
        return;
    }
    map_->hide();
    if (inWindow) {
        logo_->SetPicture(ChooseLogoPicture(state_.mapCheckActive, connected));
        logo_->RequestShow(true, true);
    } else {
        logo_->RequestShow(false, !state_.fullScreen);
    }
}

void CquovelDlg::SetProjection(int mode, bool wide) {
    // Without 3D every request becomes projection 2, and the wide flag counts only for projection
    // 4.
    state_.projection = state_.threeD ? mode : 2;
    state_.wide = state_.projection == 4 && wide;
    movie_->SetViewMode(state_.projection);
    ops_.SetViewType(&ctx_, state_.projection);
    if (state_.fullScreen) {
        // In full screen rect() is the monitor, so only the video band is recomputed; the children
        // stay hidden.
        videoContainer_->setGeometry(FullScreenVideoRect(rect(), state_.projection));
        SendViewAspect();
    } else {
        PlaceChildren();
    }
    ResetZoom();
    ApplyZoom();
    update();
}

QRect CquovelDlg::Monitor() const {
    // screenAt returns null when the frame's corner lies off every screen; the widget's own screen
    // is used then.
    const QScreen* screen = QGuiApplication::screenAt(frameGeometry().topLeft());
    if (screen == nullptr) {
        screen = this->screen();
    }
    return screen->geometry();
}

int CquovelDlg::FramesLeft() const {
    const int64_t frames = GetEngineOps().GetFrameCount(const_cast<EngineContext*>(&ctx_));
    const int32_t position = GetEngineOps().GetPosition(const_cast<EngineContext*>(&ctx_));
    // A negative position counts as 0: 300 frames at position -1 leaves 300.
    return static_cast<int>(frames - std::max(position, 0));
}

bool CquovelDlg::EnterFullScreen() {
    // Refused when already in full screen, or when an open recording has fewer than 10 frames
    // left.
    if (state_.fullScreen || (ctx_.PlayState != MovieState::kClosed && FramesLeft() < 10)) {
        return false;
    }
    // The play state is saved and playback paused around the resizing, then restored at the end.
    state_.resumeState = ctx_.PlayState;
    if (ctx_.PlayState == MovieState::kStopped || ctx_.PlayState == MovieState::kPlaying) {
        ops_.Pause(&ctx_);
    }
    state_.fullScreen = true;
    for (QWidget* w : std::initializer_list<QWidget*>{graph_, seek_, volumeSlider_, info_, files_,
                                                      pad_, closeButton_, sizeButton_,
                                                      minimiseButton_, map_, progress_}) {
        w->hide();
    }
    for (CSkinButton* b : bar_) {
        b->hide();
    }
    mapFrame_->hide();
    ApplyMapOrLogo();
    // The window covers the monitor. It is not made topmost: on X11 that recreates the native
    // windows, the video's surface included, under the presenter drawing into it.
    const QRect monitor = Monitor();
    // Lifts the fixed size from SetLayout so the window can take the monitor's size; SetLayout
    // sets it again on leaving.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(monitor);
    // The container's geometry is relative to the window, hence the monitor size from origin 0,0.
    videoContainer_->setGeometry(
        FullScreenVideoRect(QRect(QPoint(0, 0), monitor.size()), state_.projection));
    SendViewAspect();
    state_.zoom.Reset(QPoint(monitor.width() / 2, monitor.height() / 2));
    if (state_.resumeState == MovieState::kStopped) {
        ops_.Stop(&ctx_);
    } else if (state_.resumeState == MovieState::kPlaying) {
        ops_.Play(&ctx_);
    }
    update();
    return true;
}

void CquovelDlg::LeaveFullScreen() {
    if (!state_.fullScreen) {
        return;
    }
    // Read before the pause so stopped or playing can be restored after SetLayout.
    const MovieState was = ctx_.PlayState;
    if (was == MovieState::kStopped || was == MovieState::kPlaying) {
        ops_.Pause(&ctx_);
    }
    state_.fullScreen = false;
    // Leaving full screen always turns aspect keeping back on.
    state_.aspect = true;
    ops_.SetAspectMode(&ctx_, 1);
    SetLayout(state_.layout);
    if (was == MovieState::kStopped) {
        ops_.Stop(&ctx_);
    } else if (was == MovieState::kPlaying) {
        ops_.Play(&ctx_);
    }
}

void CquovelDlg::ResetZoom() {
    if (state_.fullScreen) {
        const QRect m = Monitor();
        state_.zoom.Reset(QPoint(m.width() / 2, m.height() / 2));
    } else {
        // In a window the centre is the layout's fixed point, e.g. layout 1 gives (434, 246), the
        // middle of its 868 by 493 video.
        state_.zoom.Reset(ComputeLayout(state_.layout, false).zoomCentre);
    }
}

void CquovelDlg::SendViewAspect() {
    ops_.SetViewAspect(&ctx_, movie_->width(), movie_->height());
    // The flat views keep the recording's aspect when asked to; the sphere and the panorama are
    // camera views of the view's own aspect (handed over just above) and fill it.
    const bool flat = state_.projection == 1 || state_.projection == 2;
    // Mode 1 keeps the recording's aspect; only projections 1 and 2 with aspect on get it.
    ops_.SetAspectMode(&ctx_, flat && state_.aspect ? 1 : 0);
}

void CquovelDlg::UpdateButtons() {
    ButtonContext c;
    c.listSize = static_cast<int>(files_->rows().size());
    c.currentIndex = currentIndex_;
    c.loaded = ctx_.MovieLoaded != 0;
    c.playState = ctx_.PlayState;
    c.position = seek_->pos();
    c.rateCode = ctx_.RateCode;
    c.sourceKind = files_->sourceKind();
    c.layout = state_.layout;
    c.threeD = state_.threeD;
    c.projection = state_.projection;
    // A running job counts as busy as well as an opening in the playback flow.
    c.busy = flow_.busy || jobs_.running();
    c.csvAvailable = state_.csvAvailable;
    const auto on = ComputeButtonStates(c);
    for (int slot = 0; slot < kButtonCount; ++slot) {
        bar_[static_cast<size_t>(slot)]->setEnabled(on[static_cast<size_t>(slot)]);
    }
    // While busy the panels keep whatever state SetPanelsEnabled last gave them.
    if (!c.busy) {
        SetPanelsEnabled(true, true);
    }
    // The pad turns only a recording on show, in the sphere and the panorama.
    pad_->SetButtonsEnabled(
        PadButtonStates(state_.projection, c.busy || c.listSize == 0 || !flow_.loaded()));
}

void CquovelDlg::PlacePicture() {
    // No zoom goes to the engine while nothing is open.
    if (ctx_.PlayState == MovieState::kClosed) {
        return;
    }
    const ZoomState& z = state_.zoom;
    ops_.SetZoom(&ctx_, z.centre.x(), z.centre.y(), z.offset.x(), z.offset.y(), z.factor, 1);
}

void CquovelDlg::ApplyZoom() {
    const ZoomState& z = state_.zoom;
    movie_->SetZoom(z.factor);
    // A zero or negative zoom in moment_ is taken as 1.
    moment_.zoom = moment_.zoom <= 0 ? 1.0f : moment_.zoom;
    // In full screen only projections 3 and 4 get the aspect again.
    if (state_.projection >= 3 || !state_.fullScreen) {
        SendViewAspect();
    }
    // The cast truncates, so any panorama factor from 1 up to below 2 counts as unzoomed: 1.5
    // gives vertical false.
    const bool vertical = !(state_.projection == 4 && static_cast<int>(z.factor) == 1);
    ViewZoomAt(moment_, movie_->width(), movie_->height(), *movie_, vertical, z.point.x(),
               z.point.y(), z.factor);
}

void CquovelDlg::SyncBusyCursor() {
    const bool on = flow_.busy;
    // Each setOverrideCursor pushes onto Qt's cursor stack. Acting only on a change keeps the
    // pushes and restores paired.
    if (on == state_.cursorBusy) {
        return;
    }
    state_.cursorBusy = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void CquovelDlg::SetPanelsEnabled(bool on, bool keepList) {
    // Disabling the widget that has the keyboard moves it on; it comes back when the panels do.
    QWidget* focus = QApplication::focusWidget();
    // Only the first widget is remembered, so repeated disables keep the one that had the keyboard
    // before the wait.
    if (!on && focus != nullptr && focus->window() == this && !focusBeforeWait_) {
        focusBeforeWait_ = focus;
    }
    for (CSkinButton* b : {closeButton_, sizeButton_, minimiseButton_}) {
        b->setEnabled(on);
    }
    info_->setEnabled(on);
    files_->tree()->setEnabled(on);
    // keepList leaves the file list usable while the rest of the panels are off.
    files_->list()->setEnabled(on || keepList);
    for (int i = 0; i < kFilterButtons; ++i) {
        files_->filterButton(i)->setEnabled(on);
    }
    if (!on) {
        pad_->DisableAll();
    } else if (focusBeforeWait_) {
        // Focus returns only to a widget still enabled and visible; the memory is cleared either
        // way.
        if (focusBeforeWait_->isEnabled() && focusBeforeWait_->isVisible()) {
            focusBeforeWait_->setFocus(Qt::OtherFocusReason);
        }
        focusBeforeWait_.clear();
    }
}

void CquovelDlg::UpdateRateLabel() {
    info_->SetRateText(QString::fromStdString(RateText(ctx_.RateCode, ctx_.Ready != 0)));
}

void CquovelDlg::SetEnlarged(bool on) {
    state_.enlarged = on;
    files_->SetBusyPicture(on);
    info_->update();
    // Leaving the enlarged picture resets the zoom and sends it to the view again.
    if (!on) {
        ResetZoom();
        ApplyZoom();
    }
}

}  // namespace tavrilo
