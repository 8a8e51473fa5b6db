#pragma once
// What a process that shows the main window sets up before its application object.

namespace tavrilo {

// The map's web view shares its OpenGL contexts with the video's, the map page's tile scheme is
// known to the web engine, and blocks of picture size go back to the system as they are freed.
// The viewer, its window tests and the window benches call it first thing, so that they all run
// as the viewer does.
void PrepareWindowProcess();

}  // namespace tavrilo
