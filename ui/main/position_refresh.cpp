// The position refresh: every 50 ms while a recording plays, the seek slider, the trip panel and
// the G-sensor graph's cursor follow the frame the engine is at, the end margin switching the
// controls off and on, and a pending seek holding the views until the engine gets there; the
// seek bar's and the volume slider's presses, drags, releases and wheel.

#include <algorithm>
#include <mutex>

#include "ui/main/button_states.h"
#include "ui/main/c_quovel_dlg.h"
#include "views/c_g_sensor_dlg.h"
#include "views/c_info_dlg.h"
#include "widgets/app_message.h"
#include "widgets/c_skin_button.h"
#include "widgets/c_skin_slider_ctrl.h"
#include "widgets/wheel_notches.h"

namespace tavrilo {

void PositionRefresh::OnSliderMessage(uint32_t message, int id, int position) {
    if (id == 38101) {
        // The volume follows drags and the release; a press alone does nothing.
        if (message == UWM_SLIDER_WHEEL) {
            // A notch is a twentieth of the range.
            w_.ApplyVolume(static_cast<uint16_t>(
                std::clamp(static_cast<int>(w_.state_.volume) + position * 65535 / 20, 0, 65535)));
        } else if (message != UWM_SLIDER_PRESS) {
            w_.ApplyVolume(static_cast<uint16_t>(std::clamp(position, 0, 65535)));
        }
        return;
    }
    if (id != 38100 || !w_.flow_.opening_.seekInput || w_.flow_.opening_.busy ||
        !w_.flow_.opening_.published()) {
        return;
    }
    switch (message) {
        case UWM_SLIDER_WHEEL:
            // A notch up is a second on, down a second back, playing or not.
            if (seekDrag_.before == MovieState::kClosed && w_.ctx_.FrameDurationMs > 0) {
                const int64_t second = std::lround(1000.0 / w_.ctx_.FrameDurationMs);
                SeekTo(std::max<int64_t>(w_.ops_.GetPosition(&w_.ctx_), 0) + position * second);
            }
            break;
        case UWM_SLIDER_PRESS:
            if (w_.commands_.Ending()) {
                return;
            }
            seekDrag_ = {w_.ctx_.PlayState, !w_.ui_.seek->pressOutsideThumb(), false, {}};
            seekDrag_.preview.start();
            if (w_.ctx_.PlayState == MovieState::kPlaying) {
                w_.ops_.Pause(&w_.ctx_);
            }
            if (!seekDrag_.thumb) {
                // A press on the track jumps there at once, and playback goes on.
                SeekTo(position);
                if (seekDrag_.before == MovieState::kPlaying) {
                    w_.ops_.Play(&w_.ctx_);
                }
                w_.layout_.UpdateButtons();
            }
            break;
        case UWM_SLIDER_TRACK:
            if (seekDrag_.before != MovieState::kClosed) {
                // Dragging previews the views; the engine stays until the release.
                seekDrag_.moved = true;
                if (seekDrag_.before == MovieState::kPlaying && !seekDrag_.thumb) {
                    w_.ops_.Pause(&w_.ctx_);
                }
                RefreshViewsAt(position);
                // The picture follows the thumb a few times a second: a seek shows its frame
                // before it returns, so the drag waits for one picture at a time.
                if (seekDrag_.thumb && seekDrag_.preview.elapsed() >= kThumbPreviewMs) {
                    w_.ops_.SeekFrameAlias(&w_.ctx_, position);
                    seekDrag_.preview.restart();
                }
            }
            break;
        case UWM_SLIDER_RELEASE:
            if (seekDrag_.before != MovieState::kClosed && (seekDrag_.thumb || seekDrag_.moved)) {
                SeekTo(position);
                if (seekDrag_.before == MovieState::kPlaying) {
                    w_.ops_.Play(&w_.ctx_);
                }
                w_.layout_.UpdateButtons();
            }
            seekDrag_ = {};
            break;
        default:
            break;
    }
}

void PositionRefresh::OnPositionTick() {
    ++ticks_;
    if (w_.ctx_.Ready == 0) {
        return;
    }
    const MovieState state = w_.ctx_.PlayState;
    w_.layout_.RefreshMapOrLogo();
    if (state == MovieState::kStopped || state == MovieState::kPaused) {
        return;
    }
    if (state == MovieState::kPlaying) {
        const bool ending = w_.commands_.Ending();
        if (ending != position_.ending) {
            position_.ending = ending;
            if (ending) {
                for (CSkinButton* b : w_.ui_.bar) {
                    b->setEnabled(false);
                }
            } else {
                w_.layout_.UpdateButtons();
            }
        }
    }
    const int32_t position = w_.ops_.GetPosition(&w_.ctx_);
    if (position <= 0) {
        return;
    }
    if (state == MovieState::kPlaying) {
        w_.clip_.KeepViewTurn(position);
    }
    // After a seek the engine may still report frames from before it: keep the requested frame
    // shown until the position comes within the tolerance of the target.
    const int64_t frames = w_.ops_.GetFrameCount(&w_.ctx_);
    const int64_t tolerance = frames / 1000 + 30;
    const int64_t target = position_.seekTarget;
    if (target < 0 || (position > target - tolerance && position < target + tolerance)) {
        RefreshViewsAt(position);
        position_.seekTarget = -1;
    }
}

void PositionRefresh::SeekTo(int64_t frame) {
    if (w_.ctx_.MovieLoaded == 0 || w_.commands_.Ending()) {
        return;
    }
    const int64_t frames = w_.ops_.GetFrameCount(&w_.ctx_);
    frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(frames - 1, 0));
    // The engine stops short of the end by the margin of the rate, so that the end of the
    // recording is still played through and handled; the views show the frame asked for.
    const int64_t target = std::max<int64_t>(
        std::min<int64_t>(frame, frames - MarginFramesAtRate(w_.ctx_.RateCode)), 0);
    if (w_.ctx_.PlayState == MovieState::kPlaying) {
        w_.ops_.Pause(&w_.ctx_);
        w_.ops_.SeekFrame(&w_.ctx_, target);
        RefreshViewsAt(frame);
        w_.ops_.Play(&w_.ctx_);
        return;
    }
    w_.ops_.SeekFrameAlias(&w_.ctx_, target);
    RefreshViewsAt(frame);
    w_.layout_.UpdateButtons();
    w_.ui_.mapWrap->MoveMarker();
}

void PositionRefresh::RefreshViewsAt(int64_t frame) {
    const int64_t frames = w_.ops_.GetFrameCount(&w_.ctx_);
    frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(frames - 1, 0));
    frame = std::max<int64_t>(frame, w_.ui_.seek->minimum());
    position_.seekTarget = frame;
    const GpsSample* fix = w_.flow_.recording_
                               ? w_.flow_.recording_->FixOf(w_.flow_.recording_->SampleAt(frame))
                               : nullptr;
    if (fix != nullptr && fix->Valid != 0) {
        if (!w_.flow_.opening_.opening()) {
            w_.state_.hasFix = true;
        }
        w_.ui_.mapWrap->SetPosition(fix->Latitude, fix->Longitude);
    }
    w_.ui_.mapWrap->SetPositionIndex(static_cast<int>(frame));
    w_.ui_.info->SetFrame(frame);
    w_.ui_.seek->SetPos(static_cast<int>(frame));
    w_.ui_.graph->SetCursor(static_cast<int>(frame),
                            w_.ui_.seek->maximum() - w_.ui_.seek->minimum());
}

}  // namespace tavrilo
