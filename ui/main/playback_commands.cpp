// The playback commands of the bar: to the start, the previous and next recording, play or
// pause, slower and faster, the play button's two faces, and the keys that stand for them.

#include <QThread>
#include <algorithm>
#include <array>

#include "files/c_filer_container_dlg.h"
#include "ui/child_windows/c_controller_dlg.h"
#include "ui/main/button_states.h"
#include "ui/main/c_quovel_dlg.h"
#include "widgets/c_skin_button.h"
#include "widgets/ui_text.h"

namespace tavrilo {

namespace {

constexpr int kPlayImage = 148;
constexpr int kPauseImage = 147;
constexpr int kPlayTooltip = 12;   // "再生"
constexpr int kPauseTooltip = 11;  // "一時停止"

// The keys that stand for bar buttons.
struct KeySlot {
    int key;
    int slot;
};
constexpr std::array<KeySlot, 7> kKeySlots = {{{Qt::Key_Space, 2},
                                               {Qt::Key_Home, 0},
                                               {Qt::Key_Plus, 4},
                                               {Qt::Key_Equal, 4},
                                               {Qt::Key_Minus, 3},
                                               {Qt::Key_PageUp, 1},
                                               {Qt::Key_PageDown, 5}}};

}  // namespace

// Every key OnPlayerKey acts on: the window's key filter takes these, and only these, from
// whatever child has the keyboard.
const std::array<int, 12> kPlayerKeys = {
    Qt::Key_Space, Qt::Key_Left,  Qt::Key_Right, Qt::Key_Home, Qt::Key_PageUp, Qt::Key_PageDown,
    Qt::Key_Plus,  Qt::Key_Equal, Qt::Key_Minus, Qt::Key_I,    Qt::Key_O,      Qt::Key_Escape};

bool PlaybackCommands::Ending() const {
    MarginContext c;
    c.loaded = w_.ctx_.MovieLoaded != 0;
    c.playState = w_.ctx_.PlayState;
    c.rateCode = w_.ctx_.RateCode;
    auto* ctx = const_cast<EngineContext*>(&w_.ctx_);
    c.frameCount = w_.ops_.GetFrameCount(ctx);
    c.position = w_.ops_.GetPosition(ctx);
    c.frameDurationMs = w_.ops_.GetFrameDuration(ctx);
    return WithinEndMargin(c);
}

void PlaybackCommands::SetPlayButton(bool playing) {
    if (w_.state_.fullScreen) {
        return;
    }
    CSkinButton* b = w_.ui_.bar[2];
    b->SetImageStrip(playing ? kPauseImage : kPlayImage);
    b->setToolTip(UiText(playing ? kPauseTooltip : kPlayTooltip));
}

void PlaybackCommands::StopPlayback() {
    if (w_.ctx_.Ready == 0 ||
        (w_.ctx_.PlayState != MovieState::kPlaying && w_.ctx_.PlayState != MovieState::kPaused)) {
        return;
    }
    std::lock_guard lock(w_.flow_.listMutex_);
    w_.flow_.Advance({OpeningEvent::kStopped});
    const bool stopped = w_.ops_.Stop(&w_.ctx_) == 1;
    if (!w_.flow_.opening_.insideEnd) {
        SetPlayButton(!stopped);
        w_.layout_.UpdateButtons();
    }
    w_.ui_.mapWrap->SetPlayStatus(2);
}

void PlaybackCommands::GoToStart() {
    if (Ending()) {
        return;
    }
    w_.ops_.SetRate(&w_.ctx_, 1);
    w_.ops_.SetVolume(&w_.ctx_, w_.state_.volume);
    w_.layout_.UpdateRateLabel();
    w_.ops_.SeekFrameAlias(&w_.ctx_, 0);
    w_.refresh_.RefreshViewsAt(0);
    StopPlayback();
    w_.layout_.UpdateButtons();
}

void PlaybackCommands::PlayOrPause() {
    if (w_.ctx_.MovieLoaded == 0) {
        return;
    }
    w_.state_.mapCheckActive = true;
    if (w_.ctx_.PlayState == MovieState::kPlaying) {
        if (Ending()) {
            return;
        }
        // Back to the normal speed first: a pause at another rate resumes at the normal one.
        if (w_.ctx_.RateCode != 1) {
            w_.ops_.SetRate(&w_.ctx_, 1);
            QThread::msleep(100);
        }
        w_.ops_.Pause(&w_.ctx_);
        w_.ops_.Repaint(&w_.ctx_);
        SetPlayButton(false);
        w_.ui_.mapWrap->SetPlayStatus(1);
        w_.layout_.UpdateRateLabel();
    } else {
        w_.ops_.SetVolume(&w_.ctx_, w_.state_.volume);
        bool started = false;
        if (w_.ctx_.PlayState == MovieState::kStopped || w_.ctx_.PlayState == MovieState::kPaused) {
            started = w_.ops_.Play(&w_.ctx_) == 1;
        }
        // One that could not start now is played by the opening under way.
        w_.flow_.Advance({OpeningEvent::kPlayPressed, started});
        if (started) {
            w_.ui_.mapWrap->SetPlayStatus(0);
        }
        SetPlayButton(started);
    }
    w_.layout_.UpdateButtons();
}

void PlaybackCommands::StepRate(bool faster) {
    if (w_.ctx_.Ready == 0 || Ending()) {
        return;
    }
    const int32_t code = engine::NextRateCode(&w_.ctx_, faster ? 1 : 0);
    if (code != w_.ctx_.RateCode) {
        w_.ops_.SetRate(&w_.ctx_, code);
        w_.layout_.UpdateButtons();
        w_.layout_.UpdateRateLabel();
    }
}

void PlaybackCommands::PreviousRecording() {
    if (Ending()) {
        return;
    }
    w_.ops_.Pause(&w_.ctx_);
    StopPlayback();
    w_.ui_.movie->StopTimers();
    w_.ui_.pad->Stop();
    w_.ops_.CommitDrag(&w_.ctx_);
    std::lock_guard lock(w_.flow_.listMutex_);
    if (w_.flow_.currentIndex_ > 0) {
        w_.flow_.AdvanceTo(w_.flow_.currentIndex_ - 1, false);
    } else {
        // The first recording of the list starts again from its beginning.
        w_.ops_.SetRate(&w_.ctx_, 1);
        w_.ops_.Stop(&w_.ctx_);
        w_.ops_.SeekFrameAlias(&w_.ctx_, 0);
        w_.refresh_.RefreshViewsAt(0);
        w_.ops_.Repaint(&w_.ctx_);
        SetPlayButton(false);
        w_.layout_.UpdateButtons();
    }
}

void PlaybackCommands::NextRecording() {
    if (Ending()) {
        return;
    }
    w_.ops_.Pause(&w_.ctx_);
    StopPlayback();
    std::lock_guard lock(w_.flow_.listMutex_);
    const int next = w_.flow_.currentIndex_ + 1;
    if (next < static_cast<int>(w_.ui_.files->rows().size())) {
        w_.flow_.AdvanceTo(next, true);
    }
}

void PlaybackCommands::StepFrame(int delta) {
    if (w_.ctx_.MovieLoaded == 0 || w_.ctx_.PlayState == MovieState::kPlaying) {
        return;
    }
    const int64_t frames = w_.ops_.GetFrameCount(&w_.ctx_);
    const int64_t target = static_cast<int64_t>(std::max(w_.ops_.GetPosition(&w_.ctx_), 0)) + delta;
    if (target < 0 || target >= frames) {
        return;
    }
    w_.ops_.SeekFrame(&w_.ctx_, target);
    w_.refresh_.RefreshViewsAt(target);
    w_.layout_.UpdateButtons();
}

void PlaybackCommands::OnPlayerKey(int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            StepFrame(key == Qt::Key_Left ? -1 : 1);
            return;
        case Qt::Key_I:
        case Qt::Key_O:
            if (!w_.jobs_.runner_.running() && !w_.flow_.opening_.busy) {
                w_.clip_.MarkClip(key == Qt::Key_I);
            }
            return;
        case Qt::Key_Escape:
            // A running job is cancelled first; otherwise full screen ends. Nothing else: the
            // window never closes on Escape.
            if (w_.jobs_.runner_.running()) {
                w_.jobs_.runner_.Cancel();
            } else if (w_.state_.fullScreen) {
                w_.layout_.LeaveFullScreen();
            }
            return;
        default:
            break;
    }
    // Each key does what its button does, and only while the button could be pressed.
    const auto found = std::find_if(kKeySlots.begin(), kKeySlots.end(),
                                    [key](const KeySlot& k) { return k.key == key; });
    if (found != kKeySlots.end() && w_.ui_.bar[static_cast<size_t>(found->slot)]->isEnabled()) {
        w_.OnCommand(kCommandBar + found->slot);
    }
}

}  // namespace tavrilo
