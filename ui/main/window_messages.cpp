// The main window's private messages, handed to the part they are for, and its commands: the
// bar's buttons, the caption buttons and the menu's items, and the browse command.

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <filesystem>

#include "files/c_filer_container_dlg.h"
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

// Posted app messages are unwrapped by AsAppMessage. Any other event, and any app message not
// listed below, goes on to QDialog::event so that Qt's own handling still runs. Each handled case
// returns true to mark the event consumed.
bool CquovelDlg::event(QEvent* e) {
    const AppMessage* m = AsAppMessage(e);
    if (m == nullptr) {
        return QDialog::event(e);
    }
    switch (m->message()) {
        case UWM_INIT_DONE:
            OnInitDone();
            return true;
        case UWM_SLIDER_PRESS:
        case UWM_SLIDER_TRACK:
        case UWM_SLIDER_RELEASE:
        case UWM_SLIDER_WHEEL:
            // The four slider messages share one handler, which is given the message id itself to
            // tell press, track, release and wheel apart; wParam and lParam are narrowed to int.
            refresh_.OnSliderMessage(m->message(), static_cast<int>(m->wParam),
                                     static_cast<int>(m->lParam));
            return true;
        case UWM_OPEN_READY:
            // The playback flow gets wParam unchanged, as the opening thread posted it.
            flow_.OnOpenReady(m->wParam);
            return true;
        case UWM_SOURCE_LOST:
            flow_.OnSourceLost();
            return true;
        case UWM_GSENSOR_LCLICK:
        case UWM_GSENSOR_RCLICK:
            // A right click passes true and a left click false; the direction of the jump is
            // decided by JumpToEvent.
            events_.JumpToEvent(m->message() == UWM_GSENSOR_RCLICK);
            return true;
        case UWM_INFO_TOGGLE: {
            // The trip panel's three buttons switch event classes 0..2 in the graph and on the map.
            if (m->wParam >= 0 && m->wParam < 3) {
                events_.ShowClass(static_cast<size_t>(m->wParam), m->lParam != 0);
            }
            return true;
        }
        case UWM_JOB_DONE:
            jobs_.OnJobDone();
            return true;
        case UWM_MAP_READY:
            OnMapReady();
            return true;
        case UWM_MAP_FILE_ERROR: {
            const MessageText t = TextOf(Message::kMapFileUnreadable);
            // The map host's own error text follows the message's text on a new line, under the
            // message's caption.
            ShowError(t.text + QStringLiteral("\n") + ui_.mapWrap->mapFileError(), t.caption);
            return true;
        }
        case UWM_MAP_SEEK:
            // A clicked event marker: to its frame.
            if (ctx_.MovieLoaded != 0) {
                refresh_.SeekTo(m->lParam);
                ui_.mapWrap->MoveMarker();
            }
            return true;
        case UWM_SETTING_CHANGED:
            // wParam names the setting and lParam carries its new value; setting ids not listed
            // here are still consumed but ignored.
            switch (m->wParam) {
                case kParkingImpactSetting:
                    // The parking-impact class in the graph, the jumps and the map.
                    events_.ShowClass(5, m->lParam != 0);
                    break;
                case kLanguageSetting: {
                    // Every window follows through the LanguageChange event.
                    const std::string code =
                        maintenance_.settingsWindow->LanguageAt(static_cast<int>(m->lParam));
                    WriteUiLanguage(settings_, code);
                    ApplyUiLanguage(code);
                    break;
                }
                case kSpeedUnitSetting:
                    // The choice is stored as the user made it, while the unit applied is what
                    // ResolveSpeedUnit makes of it; the trip panel is then repainted to show
                    // speeds in that unit.
                    WriteSpeedUnitChoice(settings_, static_cast<SpeedUnitChoice>(m->lParam));
                    SetSpeedUnit(ResolveSpeedUnit(static_cast<SpeedUnitChoice>(m->lParam)));
                    ui_.info->update();
                    break;
                default:
                    break;
            }
            return true;
        case UWM_JOB_RELIST:
            jobs_.OnJobRelist();
            return true;
        case UWM_JOB_PROGRESS: {
            const int total = static_cast<int>(m->lParam);
            // Percent done from wParam (done) over lParam (total): 30 of 120 gives 30 * 100 / 120
            // = 25. A total of zero or less shows 100 instead of dividing by it.
            ui_.progress->SetPos(total > 0 ? static_cast<int>(m->wParam * 100 / total) : 100);
            ui_.progress->raise();
            // The bar is raised above its siblings and painted at once instead of at the next pass
            // of the event loop.
            ui_.progress->repaint();
            return true;
        }
        default:
            break;
    }
    return QDialog::event(e);
}

// Ids are the bar's (kCommandBar + slot), the caption buttons', the clip's and a few menu ids; any
// id not listed falls to the default and does nothing here.
void CquovelDlg::OnCommand(int id) {
    switch (id) {
        case kCommandClose:
            // ShutDown runs before done(0) closes the dialog with result 0.
            ShutDown();
            QDialog::done(0);
            break;
        case kCommandMinimise:
            showMinimized();
            break;
        case kCommandSize: {
            // The next layout is set first, so the check below uses the frame geometry that layout
            // produced.
            layout_.SetLayout(NextLayout(state_.layout));
            // Back onto the work area of the monitor when the window stuck out of it.
            const QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
            if (screen != nullptr && !state_.fullScreen) {
                const QPoint at = PlaceOnWorkArea(frameGeometry(), screen->availableGeometry());
                // The window moves by the offset between the point PlaceOnWorkArea returned and
                // the frame's current top-left, and the new pos() is kept as the saved window
                // position.
                move(pos() + (at - frameGeometry().topLeft()));
                state_.windowPosition = pos();
            }
            break;
        }
        case kCommandBar + 0:
            commands_.GoToStart();
            break;
        case kCommandBar + 1:
            commands_.PreviousRecording();
            break;
        case kCommandBar + 5:
            commands_.NextRecording();
            break;
        case kCommandBar + 2:
            commands_.PlayOrPause();
            break;
        case kCommandBar + 3:
        case kCommandBar + 4:
            // Slots 3 and 4 share StepRate; slot 4 passes true.
            commands_.StepRate(id == kCommandBar + 4);
            break;
        case kCommandBar + 6:
            snapshot_.TakeSnapshot();
            break;
        case kCommandClipIn:
        case kCommandClipOut:
            // The in and out marks share MarkClip; true for the in mark.
            clip_.MarkClip(id == kCommandClipIn);
            break;
        case kCommandClipExport:
            clip_.ExportClipCommand();
            break;
        case kCommandClipPath:
            // Each recording of a path starts a new one.
            state_.recordPath = !state_.recordPath;
            clip_.path_.Clear();
            break;
        case kCommandBar + 8:
            // The enlarge toggle is ignored while commands_.Ending() reports true.
            if (!commands_.Ending()) {
                layout_.SetEnlarged(!state_.enlarged);
            }
            break;
        case kCommandBar + 10:
            // The picture upside down; the button stays pressed while it is.
            ops_.FlipView(&ctx_);
            state_.flipped = !state_.flipped;
            ui_.bar[10]->SetHeld(state_.flipped);
            update();
            ops_.Repaint(&ctx_);
            break;
        case kCommandBar + 11:
            // Slot 11 hides or shows the map only in layout 0 outside full screen; otherwise, in
            // projection 3, it resets the view as id 38201 does.
            if (state_.layout == 0 && !state_.fullScreen) {
                state_.mapHidden = !state_.mapHidden;
                ui_.bar[11]->SetHeld(state_.mapHidden);
                layout_.ApplyMapOrLogo();
            } else if (state_.projection == 3) {
                ResetView();
            }
            break;
        case 38201:
            if (state_.projection == 3) {
                ResetView();
            }
            break;
        case kCommandBar + 12:
            BrowseSource();
            break;
        case kCommandBar + 15:
            jobs_.ExportCsvCommand();
            break;
        case kCommandBar + 7:
            jobs_.JoinCommand();
            break;
        case kCommandBar + 14:
            // Shown, raised and activated in that order, so a settings window that is already open
            // also comes to the front.
            maintenance_.settingsWindow->show();
            maintenance_.settingsWindow->raise();
            // The window asked for gets the keyboard (Escape closes it).
            maintenance_.settingsWindow->activateWindow();
            break;
        case kCommandBar + 13:
            jobs_.DeleteCommand();
            break;
        case kCommandBar + 9: {
            // The next projection: 2 -> 3 -> 4 (wide) -> 2; 1 stays; without 3D always 2.
            const int mode = state_.projection;
            if (mode == 1) {
                layout_.SetProjection(1, false);
            } else if (!state_.threeD) {
                layout_.SetProjection(2, false);
            } else if (mode == 2) {
                layout_.SetProjection(3, false);
            } else if (mode == 3) {
                // Projection 3 with 3D on goes to 4 with true passed; 4 then goes back to 2 with
                // false.
                layout_.SetProjection(4, true);
            } else {
                layout_.SetProjection(2, false);
            }
            // Whatever projection was chosen above is also recorded as savedProjection.
            state_.savedProjection = state_.projection;
            break;
        }
        default:
            break;  // the playback commands arrive with the playback flow
    }
}

void CquovelDlg::BrowseSource() {
    // The dialog comes first: cancelling it, or a choice that does not exist, changes nothing
    // (the recording stays where it was, and plays on if it played).
    const bool wasPlaying = ctx_.Ready && ctx_.PlayState == MovieState::kPlaying;
    if (wasPlaying) {
        ops_.Pause(&ctx_);
    }
    CSourceOpenDlg dialog(settings_, *options_.drives, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // A cancelled dialog leaves path empty, which takes the early return below.
    const std::string path = accepted ? SourcePathToOpen(dialog.ChosenText()) : std::string();
    // The error_code overload of exists does not throw; a check that fails counts as the path not
    // existing.
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        // Ready is read again after the dialog, whose modal loop let other events run while it was
        // open.
        if (wasPlaying && ctx_.Ready) {
            ops_.Play(&ctx_);
        }
        layout_.UpdateButtons();
        return;
    }
    // For a real choice, playback stops, the status byte is set to 'R', the enlarged form shrinks
    // and the recording's views close before the new source is loaded.
    commands_.StopPlayback();
    ui_.info->SetStatusByte('R');
    layout_.SetEnlarged(false);
    state_.csvAvailable = false;
    flow_.CloseRecordingViews();
    ui_.files->LoadSource(path, static_cast<SourceKind>(dialog.kind()));
    // CSV export is offered only for a card source with at least one recording; the flag stays
    // false while loading so nothing reads it as true meanwhile.
    state_.csvAvailable =
        ui_.files->sourceKind() == SourceKind::kCard && !ui_.files->GetAllRecordings().empty();
    flow_.ListChosenFolder();
    layout_.UpdateButtons();
}

}  // namespace tavrilo
