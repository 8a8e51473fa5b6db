#include "ui/main/opening_rules.h"

namespace tavrilo {

bool OpeningState::loaded() const {
    return stage == OpeningStage::kLoading || stage == OpeningStage::kLoaded ||
           stage == OpeningStage::kReady;
}

bool OpeningState::opening() const {
    switch (stage) {
        case OpeningStage::kClosed:
        case OpeningStage::kSettling:
        case OpeningStage::kOpening:
        case OpeningStage::kReading:
        case OpeningStage::kLoading:
            return true;
        case OpeningStage::kIdle:
        case OpeningStage::kLoaded:
        case OpeningStage::kReady:
            break;
    }
    return false;
}

namespace {

using Stage = OpeningStage;

// A selection starts over: whatever was shown is let go, and unless a player is still
// opening (its answer comes first), the selection waits out its settle time.
uint32_t StartSelection(OpeningState& s) {
    s.busy = false;
    if (!s.allowLoading) {
        return kNoEffect;
    }
    s.stage = Stage::kSettling;
    s.busy = true;
    return kStartSettle;
}

// An opening that cannot go on: the wait ends and the next selection may load.
uint32_t GiveUp(OpeningState& s) {
    s.busy = false;
    s.allowLoading = true;
    return kGiveUp;
}

}  // namespace

OpeningStep Step(const OpeningState& state, const OpeningEvent& e) {
    OpeningState s = state;
    uint32_t fx = kNoEffect;
    switch (e.kind) {
        case OpeningEvent::kClosed:
            s.stage = Stage::kClosed;
            s.allowLoading = true;
            break;

        case OpeningEvent::kSelected:
            // Chosen while playback is not running on by itself: the old recording's end
            // notice, if one is under way, no longer counts, and the speed goes back to normal.
            if (!s.continuing) {
                s.ignoreEnds = true;
                fx |= kResetRate;
            }
            fx |= StartSelection(s);
            break;

        case OpeningEvent::kAdvanced:
            s.seekInput = false;
            if (e.ok) {
                s.ignoreEnds = false;
            }
            fx |= StartSelection(s);
            break;

        case OpeningEvent::kSettled:
            if (!s.allowLoading) {
                break;
            }
            if (!e.hasPath) {
                s.stage = Stage::kClosed;
                s.busy = false;
                fx |= kStopWaiting;
                break;
            }
            s.allowLoading = false;
            fx |= kOpenRecording;
            break;

        case OpeningEvent::kOpen:
            s.stage = Stage::kOpening;
            ++s.generation;
            ++s.openings;
            break;

        case OpeningEvent::kOpenRefused:
            s.stage = Stage::kIdle;
            break;

        case OpeningEvent::kOpenFailed:
            fx |= GiveUp(s);
            if (!e.later && e.nextFolder) {
                // The last of the list: playback goes on with the next folder.
                s.continuing = true;
                fx |= kNextFolder;
            } else {
                fx |= kShowOpenFailed;
            }
            break;

        case OpeningEvent::kTimedOut:
            s.continuing = false;
            fx |= GiveUp(s);
            break;

        case OpeningEvent::kPlayerOpened:
            if (s.stage != Stage::kOpening) {
                break;  // the notice of a player let go since
            }
            s.stage = Stage::kReading;
            s.allowLoading = true;
            fx |= kReadTrack;
            break;

        case OpeningEvent::kTrackRead:
            if (s.stage != Stage::kReading || e.generation != s.generation) {
                break;  // read for an opening that was given up
            }
            s.stage = Stage::kLoading;
            if (s.busy) {
                s.busy = false;
                fx |= kStopWaiting;
            }
            fx |= kLoadTrack;
            break;

        case OpeningEvent::kTrackLoaded:
            if (s.stage != Stage::kLoading || !e.ok) {
                break;
            }
            // A play asked for during the opening, or playback running on into a new folder.
            if (s.playRequested || s.continuing) {
                if (s.playRequested) {
                    s.playRequested = false;
                } else {
                    s.continuing = false;
                }
                s.ignoreEnds = false;
                fx |= kPlay;
            }
            s.stage = Stage::kLoaded;
            fx |= kScheduleAfterOpen;
            break;

        case OpeningEvent::kAfterOpen:
            if (s.stage != Stage::kLoaded) {
                break;
            }
            s.stage = Stage::kReady;
            s.seekInput = true;
            fx |= kPublish;
            break;

        case OpeningEvent::kEnded:
            if (s.ignoreEnds) {
                break;
            }
            s.insideEnd = true;
            if (e.current) {
                if (e.later) {
                    // Within the folder the next recording opens and waits at its first frame.
                    fx |= kAdvance;
                } else if (e.nextFolder) {
                    s.continuing = true;
                    fx |= kPauseForFolder;
                } else {
                    // The last recording of the source opens again at its start, and rests;
                    // the run of playback is over.
                    s.ignoreEnds = true;
                    s.continuing = false;
                    fx |= kRestartLast | kEndRun;
                }
            }
            if (s.continuing) {
                fx |= kNextFolder;
            }
            break;

        case OpeningEvent::kEndHandled:
            s.insideEnd = false;
            break;

        case OpeningEvent::kFolderEnded:
            if (s.continuing) {
                s.continuing = false;
                fx |= kEndRun;
            }
            break;

        case OpeningEvent::kPlayPressed:
            s.ignoreEnds = false;
            if (!e.ok) {
                s.playRequested = true;  // the opening under way plays when it is done
            }
            break;

        case OpeningEvent::kStopped:
            s.seekInput = true;
            break;

        case OpeningEvent::kSourceLost:
            // Nothing of the old source plays on: no run into a next folder, no play wish.
            s.stage = Stage::kClosed;
            s.busy = false;
            s.allowLoading = true;
            s.continuing = false;
            s.playRequested = false;
            break;
    }
    return {s, fx};
}

}  // namespace tavrilo
