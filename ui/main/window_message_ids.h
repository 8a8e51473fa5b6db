#pragma once
// The main window's own private messages, posted by its threads and timers, and the ids of
// the commands it dispatches (OnCommand).

#include <cstdint>

#include "engine/messages.h"

namespace tavrilo {

// Numbered on from WM_APP + 1301, in this order.
enum MainWindowMessage : uint32_t {
    UWM_OPEN_READY = kWmApp + 1301,  // the opening thread read the track
    UWM_JOB_DONE,                    // a file job ended
    UWM_JOB_PROGRESS,                // a file job's progress (done, total)
    UWM_JOB_RELIST,                  // a file job ended with recordings gone
    UWM_INIT_DONE,                   // the last step of the start-up
};

// The command ids of the button bar (38000 + slot) and the caption buttons; the clip's are
// ClipCommand (clip_command.h), numbered on from 38300.
inline constexpr int kCommandBar = 38000;
inline constexpr int kCommandClose = 16;
inline constexpr int kCommandMinimise = 17;
inline constexpr int kCommandSize = 18;

}  // namespace tavrilo
