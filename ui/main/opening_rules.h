#pragma once
// The road of a recording through the main window as one value and one transition function:
// a selection settles for a moment, the player opens, its track is read on a thread, loaded,
// and published to the views; a recording ends and the next one of the folder, or the next
// folder, follows; a failure, a time-out or a pulled card stop the road. `Step` decides; the
// window does what the returned effects name (timers, the engine, the widgets) and reports
// back with the next event. Plain data: no window, no engine, no lock (the window thread
// alone owns it).

#include <cstdint>

namespace tavrilo {

enum class OpeningStage {
    kIdle,      // nothing was opened yet, or an opening was refused by the engine
    kClosed,    // the recording was closed (a folder listed, a job, the source lost)
    kSettling,  // a selection waits out its settle time
    kOpening,   // the engine opens the player
    kReading,   // the player is open; its sensor track is read on a thread
    kLoading,   // the engine loads the track; when it cannot, the recording stays here
    kLoaded,    // the track is loaded; the views are set up a moment later
    kReady,     // the views follow the recording (its track is published)
};

struct OpeningState {
    OpeningStage stage = OpeningStage::kIdle;
    bool busy = false;           // the wait cursor: a selection settles or a player opens
    bool allowLoading = true;    // off from the settle time's end until the player answers
    bool playRequested = false;  // a play command came too early: the opening plays
    bool ignoreEnds = false;     // end notices are ignored (a manual selection, the last end)
    bool insideEnd = false;      // the end of a recording is being handled
    bool continuing = false;     // playback runs on into the next folder
    bool seekInput = true;       // the seek slider takes presses, drags and releases
    int64_t generation = 0;      // counts openings; a stale track notice names an older one
    int openings = 0;

    // The track's loading began (even when it then failed): the opening's wait is over.
    bool loaded() const;
    // An opening is under way: the position of the recording does not count as a fix.
    bool opening() const;
    // The views follow the recording.
    bool published() const { return stage == OpeningStage::kReady; }
};

// What happened; the fields after `kind` are read only by the kinds that name them.
struct OpeningEvent {
    enum Kind {
        kClosed,        // the recording was closed
        kSelected,      // a recording was selected (by the user, or by the flow: `byFlow`)
        kSettled,       // the settle time ran out; `hasPath` whether a recording is current
        kOpen,          // the engine is asked to open a recording
        kOpenRefused,   // the engine refused it
        kOpenFailed,    // ... after a settled selection; `later`, `nextFolder` as for kEnded
        kTimedOut,      // the 30 s limit of a selection or opening ran out
        kPlayerOpened,  // the player reported that it opened
        kTrackRead,     // the track was read on the thread for opening `generation`
        kTrackLoaded,   // the engine loaded the track (`ok`) or not
        kAfterOpen,     // the moment after the track loaded passed
        kEnded,         // the player reached the end; `later`: a later recording is listed,
                        // `nextFolder`: the tree has a next folder, `current`: an index is valid
        kEndHandled,    // the window finished handling an end
        kFolderEnded,   // the continuing run found no next folder
        kPlayPressed,   // the play command; `ok` whether playback started
        kStopped,       // playback was stopped or paused by a command
        kAdvanced,      // the window moved to another recording of the list; `ok`: forward
        kSourceLost,    // the source went away
    };
    Kind kind;
    bool ok = false, hasPath = false, later = false, nextFolder = false, current = false;
    int64_t generation = 0;
};

// What the window does after a step, in this order where several come together.
enum OpeningEffect : uint32_t {
    kNoEffect = 0,
    kStopWaiting = 1u << 0,         // the 30 s limit stops; the panels and buttons come back
    kStartSettle = 1u << 1,         // the controls rest; the settle and time-out timers start
    kResetRate = 1u << 2,           // back to the normal speed
    kOpenRecording = 1u << 3,       // open the current recording
    kGiveUp = 1u << 4,              // only the browse button stays
    kShowOpenFailed = 1u << 5,      // the message that the recording cannot be opened
    kNextFolder = 1u << 6,          // the end of the folder: the next folder is listed
    kReadTrack = 1u << 7,           // the settle timer stops; the track is read on a thread
    kLoadTrack = 1u << 8,           // the buttons are updated; the engine loads the track
    kPlay = 1u << 9,                // playback starts by itself
    kScheduleAfterOpen = 1u << 10,  // the views are set up a moment later
    kPublish = 1u << 11,            // the track goes out to the views
    kAdvance = 1u << 12,            // the next recording of the folder opens and waits
    kPauseForFolder = 1u << 13,     // pause; playback goes on with the next folder
    kRestartLast = 1u << 14,        // the last recording opens again at its start and rests
    kEndRun = 1u << 15,             // the continuing run is over: full screen and enlarging end
};

struct OpeningStep {
    OpeningState state;
    uint32_t effects = kNoEffect;
};

// The one transition function of the road.
OpeningStep Step(const OpeningState& state, const OpeningEvent& event);

}  // namespace tavrilo
