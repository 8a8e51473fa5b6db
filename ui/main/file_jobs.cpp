// The frame of the file jobs (CSV export, delete, save and join): the recording goes back to
// its start, the controls rest while the job runs on its own thread, the progress bar follows
// its posted reports, and at the end the window takes up the recording again.

#include "files/c_filer_container_dlg.h"
#include "ui/child_windows/c_controller_dlg.h"
#include "ui/main/c_quovel_dlg.h"
#include "video/render/present_engine.h"
#include "views/c_g_sensor_dlg.h"
#include "views/c_info_dlg.h"
#include "widgets/app_message.h"
#include "widgets/c_logo_dlg.h"
#include "widgets/c_skin_button.h"
#include "widgets/c_skin_progress_bar_ctrl.h"
#include "widgets/c_skin_slider_ctrl.h"
#include "widgets/messages.h"

namespace tavrilo {

FileJobs::FileJobs(CquovelDlg& window,
                   std::function<void(int64_t done, int64_t total)> progressSeen)
    : runner_(&window, std::move(progressSeen)), w_(window) {}

bool FileJobs::StartFileJob(FileJob job, std::function<void()> succeeded,
                            std::function<void()> failed, int lostMessage) {
    if (runner_.running() || w_.commands_.Ending()) {
        return false;
    }
    w_.ops_.SetRate(&w_.ctx_, 1);
    w_.ops_.SetVolume(&w_.ctx_, w_.state_.volume);
    w_.layout_.UpdateRateLabel();
    w_.commands_.StopPlayback();
    // Every job reads or removes recordings' files: the open one is closed before it starts,
    // and taken up again when it ends.
    view_.resumeRow = w_.flow_.currentIndex_;
    view_.resumePath = w_.ctx_.MovieLoaded != 0 ? w_.flow_.OpenPath() : std::string();
    view_.resumeFrame = w_.ctx_.MovieLoaded != 0 ? w_.ui_.seek->pos() : -1;
    w_.flow_.CloseRecording();
    ShowJobProgress(true);
    for (CSkinButton* b : w_.ui_.bar) {
        b->setEnabled(false);
    }
    SetJobControlsEnabled(false);
    runner_.Start(std::move(job), std::move(succeeded), std::move(failed), lostMessage);
    return true;
}

void FileJobs::SetJobControlsEnabled(bool on) {
    // The panels with their list, the sliders, the graph, the logo and the video view.
    w_.layout_.SetPanelsEnabled(on, on);
    for (QWidget* w : std::initializer_list<QWidget*>{w_.ui_.seek, w_.ui_.volumeSlider,
                                                      w_.ui_.graph, w_.ui_.logo}) {
        w->setEnabled(on);
    }
    w_.ui_.movie->SetEnabled(on);
}

void FileJobs::ShowJobProgress(bool on) {
    if (on) {
        // The video window lies above every widget of the window: it makes room for the bar.
        const QRect video = w_.ui_.videoContainer->geometry();
        const QRect bar = w_.ui_.progress->geometry();
        if (video.intersects(bar) && bar.top() > video.top()) {
            view_.videoRect = video;
            w_.ui_.videoContainer->setGeometry(
                QRect(video.topLeft(), QPoint(video.right(), bar.top() - 1)));
        }
        w_.ui_.progress->SetPos(0);
        w_.ui_.progress->show();
        w_.ui_.progress->raise();
        return;
    }
    w_.ui_.progress->hide();
    if (view_.videoRect.isValid()) {
        w_.ui_.videoContainer->setGeometry(view_.videoRect);
        view_.videoRect = QRect();
    }
}

void FileJobs::OnJobRelist() {
    if (runner_.sourceLost()) {
        OnJobDone();  // nothing left to list
        return;
    }
    const SourceKind kind = w_.ui_.files->sourceKind();
    if (kind == SourceKind::kCard || kind == SourceKind::kFolder) {
        w_.ui_.files->LoadSource(w_.ui_.files->sourcePath(), kind);  // listing closes what was open
        w_.flow_.ListChosenFolder();
    }
    w_.flow_.currentIndex_ = -1;
    view_.resumeRow = 0;
    view_.resumeFrame = -1;  // the list is new: its first recording starts at its start
    w_.clip_.ForgetClip();   // the rows it named are gone or renumbered
    if (kind == SourceKind::kCard && w_.ui_.files->GetAllRecordings().empty()) {
        w_.layout_.SetEnlarged(false);
        w_.state_.csvAvailable = false;
        w_.flow_.CloseRecordingViews();
    }
    w_.ui_.files->update();
    runner_.Announce();
    OnJobDone();
}

void FileJobs::OnJobDone() {
    const FileJobRunner::Outcome outcome = runner_.Finish();
    w_.clip_.engine_.reset();  // a clip's drawing context came back with the job's end
    if (outcome.failure >= 0 && !outcome.note.empty()) {
        // A failure says what went wrong under its message, when the job knows.
        ShowMessage(&w_, static_cast<Message>(outcome.failure),
                    QString::fromStdString(outcome.note));
    } else if (outcome.failure >= 0) {
        ShowMessage(&w_, static_cast<Message>(outcome.failure));
    } else if (outcome.announced) {
        ShowMessage(&w_, Message::kJobDone, QString::fromStdString(outcome.note));
    }
    SetJobControlsEnabled(true);
    w_.layout_.ApplyMapOrLogo();
    w_.layout_.UpdateButtons();
    ShowJobProgress(false);
    // The recording is taken up again where it was (the first of the list, from its start,
    // after a relist), unless its source went meanwhile.
    const int current = std::max(view_.resumeRow, 0);
    if (!runner_.sourceLost() && current < static_cast<int>(w_.ui_.files->rows().size())) {
        w_.flow_.currentIndex_ = -1;
        w_.ui_.files->SelectRow(current);
        w_.flow_.OnRecordingSelected(current);
    }
}

}  // namespace tavrilo
