#include "ui/main/window_process.h"

#include <QCoreApplication>

#include "map/tile_scheme.h"
#include "platform/memory.h"

namespace tavrilo {

void PrepareWindowProcess() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterTileScheme();
    ReturnLargeBlocksWhenFreed();
}

}  // namespace tavrilo
