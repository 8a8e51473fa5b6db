/*
 * Sets FFmpeg's global log level: information when verbose, nothing otherwise.
 */
#include "video/input/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

namespace tavrilo {

void SetFfmpegLogging(bool verbose) {
    av_log_set_level(verbose ? AV_LOG_INFO : AV_LOG_QUIET);
}

}  // namespace tavrilo
