// The still-picture command: the folder, the file name, the capture size of the video view and
// the messages around the engine's JPEG.

#include <QApplication>
#include <QElapsedTimer>
#include <filesystem>

#include "files/browse_folder.h"
#include "files/c_filer_container_dlg.h"
#include "ui/main/c_quovel_dlg.h"
#include "video/render/snapshot.h"
#include "widgets/c_msg_dlg.h"
#include "widgets/c_skin_button.h"
#include "widgets/messages.h"
#include "widgets/ui_text.h"

namespace tavrilo {

void SnapshotCommand::TakeSnapshot() {
    if (w_.ctx_.MovieLoaded == 0 || w_.flow_.opening_.busy) {
        return;
    }
    if (w_.ctx_.PlayState == MovieState::kPlaying) {
        w_.ops_.Pause(&w_.ctx_);  // it stays paused afterwards
    }
    for (CSkinButton* b : w_.ui_.bar) {
        b->setEnabled(false);
    }
    const std::string folder = BrowseFolderWithSetting(
        &w_, w_.settings_, "FOLDERPATH", "SNAPSHOT_FOLDER", UiText(102),
        w_.options_.pickFolder ? w_.options_.pickFolder : PickFolderWithDialog);
    if (!folder.empty()) {
        RecordingEntry entry;
        {
            std::lock_guard lock(w_.flow_.listMutex_);
            const RecordingList& rows = w_.ui_.files->rows();
            const int index = w_.flow_.currentIndex_ >= 0 ? w_.flow_.currentIndex_ : 0;
            if (index < static_cast<int>(rows.size())) {
                entry = rows[static_cast<size_t>(index)];
            }
        }
        std::optional<int64_t> frame;
        if (w_.ctx_.Ready != 0) {
            frame = w_.ops_.GetPosition(&w_.ctx_);
        }
        const std::string path = BuildSnapshotPath(folder, entry, frame);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec) ||
            ShowMessage(&w_, Message::kSnapshotExists) == kMsgOk) {
            PrepareCaptureWindow();
            const bool saved =
                w_.ctx_.Ready != 0 && w_.ops_.SaveSnapshot(&w_.ctx_, path.c_str()) == 1;
            if (saved) {
                w_.settings_.WriteSetting("FOLDERPATH", "SNAPSHOT_FOLDER", folder);
            }
            RestoreCaptureWindow();
            ShowMessage(&w_, saved ? Message::kSnapshotSaved : Message::kSnapshotFailed);
        }
    }
    w_.layout_.UpdateButtons();
}

bool SnapshotCommand::PrepareCaptureWindow() {
    capture_.rect = w_.ui_.videoContainer->geometry();
    capture_.aspect = w_.state_.aspect;
    int32_t vw = 0, vh = 0;
    w_.ops_.GetVideoSize(&w_.ctx_, &vw, &vh);
    if (w_.state_.projection == 1 || w_.state_.projection == 2) {
        w_.state_.aspect = false;  // the picture stretched to the window
    }
    const auto size = CaptureSize(w_.state_.projection, vw, vh);
    if (!size) {
        return true;
    }
    w_.ui_.videoContainer->hide();
    ResizeVideoWindow(QRect(capture_.rect.topLeft(), QSize(size->first, size->second)));
    return true;
}

void SnapshotCommand::RestoreCaptureWindow() {
    // Every view, the panorama's band included, goes back where it was: the layout placed it.
    w_.state_.aspect = capture_.aspect;
    ResizeVideoWindow(capture_.rect);
    w_.ui_.videoContainer->show();
}

void SnapshotCommand::ResizeVideoWindow(const QRect& rect) {
    w_.ui_.videoContainer->setGeometry(rect);
    w_.ui_.movie->setGeometry(QRect(QPoint(0, 0), rect.size()));
    // The window system confirms the new size a moment later; the grab is taken at the size
    // the view reports, so wait for it (briefly: a window system that never answers leaves
    // the old size, and the picture is stretched to it).
    QElapsedTimer waited;
    waited.start();
    while (w_.ui_.movie->size() != rect.size() && waited.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    w_.layout_.SendViewAspect();
    w_.layout_.PlacePicture();
    w_.ops_.Repaint(&w_.ctx_);
}

}  // namespace tavrilo
