#pragma once
// FFmpeg's own log: its messages about a damaged stream ("Invalid NAL unit size", a line a
// packet) are no user's business; the program says in one line what went wrong. A user who
// wants them asks (`--verbose`).

namespace tavrilo {

void SetFfmpegLogging(bool verbose);

}  // namespace tavrilo
