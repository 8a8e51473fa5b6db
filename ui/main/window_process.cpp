#include "ui/main/window_process.h"

#include <QCoreApplication>
#include <cstdlib>

#include "map/tile_scheme.h"
#include "platform/memory.h"
#include "video/input/ffmpeg_log.h"

namespace tavrilo {

void PrepareWindowProcess() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterTileScheme();
    ReturnLargeBlocksWhenFreed();
    // A damaged file's decoder messages stay out of the terminal; the window says what is wrong.
    SetFfmpegLogging(std::getenv("TAVRILO_VERBOSE") != nullptr);
}

}  // namespace tavrilo
