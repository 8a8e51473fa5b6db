#pragma once
// The main window's display state, in the order the description keeps it: the layout, full
// screen, the projection and zoom, the volume, the map's switches and the window's flags. Every
// part of the window reads it; the layout part changes most of it.

#include <QPoint>
#include <cstdint>

#include "engine/engine.h"
#include "ui/child_windows/movie_interaction.h"

namespace tavrilo {

struct WindowState {
    int layout = 0;
    bool fullScreen = false;
    int projection = 2;
    int savedProjection = 2;
    bool savedWide = false;
    bool wide = false;
    bool threeD = false;
    bool aspect = true;
    uint16_t volume = 65535;
    ZoomState zoom;
    bool mapHidden = false;
    bool mapCheckActive = false;
    bool hasFix = false;  // the current sample has a GPS fix
    bool flipped = false;
    bool mapConnected = false;  // what the map-or-logo rule last saw
    bool initialised = false;
    bool csvAvailable = false;
    bool enlarged = false;    // the information form is enlarged
    bool cursorBusy = false;  // the wait cursor is shown
    bool recordPath = false;  // the sphere's turns are kept while the clip's range plays
    QPoint windowPosition;
    // The play state to restore after a full-screen switch.
    MovieState resumeState = MovieState::kClosed;
};

}  // namespace tavrilo
