// The frame of the file jobs (CSV export, delete, save and join): the recording goes back to
// its start, the controls rest while the job runs on its own thread, the progress bar follows
// its posted reports, and at the end the window takes up the recording again.

#include "ui/main/c_controller_dlg.h"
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

bool CquovelDlg::StartFileJob(FileJob job, std::function<void()> succeeded,
                              std::function<void()> failed, int lostMessage) {
    if (jobs_.running() || Ending()) {
        return false;
    }
    ops_.SetRate(&ctx_, 1);
    ops_.SetVolume(&ctx_, state_.volume);
    UpdateRateLabel();
    StopPlayback();
    // Every job reads or removes recordings' files: the open one is closed before it starts,
    // and taken up again when it ends.
    jobView_.resumeRow = currentIndex_;
    jobView_.resumePath = ctx_.MovieLoaded != 0 ? ctx_.Track.Path : std::string();
    jobView_.resumeFrame = ctx_.MovieLoaded != 0 ? seek_->pos() : -1;
    CloseRecording();
    ShowJobProgress(true);
    for (CSkinButton* b : bar_) {
        b->setEnabled(false);
    }
    SetJobControlsEnabled(false);
    jobs_.Start(std::move(job), std::move(succeeded), std::move(failed), lostMessage);
    return true;
}

void CquovelDlg::SetJobControlsEnabled(bool on) {
    // The panels with their list, the sliders, the graph, the logo and the video view.
    SetPanelsEnabled(on, on);
    for (QWidget* w : std::initializer_list<QWidget*>{seek_, volumeSlider_, graph_, logo_}) {
        w->setEnabled(on);
    }
    movie_->SetEnabled(on);
}

void CquovelDlg::ShowJobProgress(bool on) {
    if (on) {
        // The video window lies above every widget of the window: it makes room for the bar.
        const QRect video = videoContainer_->geometry();
        const QRect bar = progress_->geometry();
        if (video.intersects(bar) && bar.top() > video.top()) {
            jobView_.videoRect = video;
            videoContainer_->setGeometry(
                QRect(video.topLeft(), QPoint(video.right(), bar.top() - 1)));
        }
        progress_->SetPos(0);
        progress_->show();
        progress_->raise();
        return;
    }
    progress_->hide();
    if (jobView_.videoRect.isValid()) {
        videoContainer_->setGeometry(jobView_.videoRect);
        jobView_.videoRect = QRect();
    }
}

void CquovelDlg::OnJobRelist() {
    if (jobs_.sourceLost()) {
        OnJobDone();  // nothing left to list
        return;
    }
    const SourceKind kind = files_->sourceKind();
    if (kind == SourceKind::kCard || kind == SourceKind::kFolder) {
        files_->LoadSource(files_->sourcePath(), kind);  // listing closes what was open
        ListChosenFolder();
    }
    currentIndex_ = -1;
    jobView_.resumeRow = 0;
    jobView_.resumeFrame = -1;  // the list is new: its first recording starts at its start
    ForgetClip();               // the rows it named are gone or renumbered
    if (kind == SourceKind::kCard && files_->GetAllRecordings().empty()) {
        SetEnlarged(false);
        state_.csvAvailable = false;
        CloseRecordingViews();
    }
    files_->update();
    jobs_.Announce();
    OnJobDone();
}

void CquovelDlg::OnJobDone() {
    const FileJobRunner::Outcome outcome = jobs_.Finish();
    clipEngine_.reset();  // a clip's drawing context came back with the job's end
    if (outcome.failure >= 0 && !outcome.note.empty()) {
        // A failure says what went wrong under its message, when the job knows.
        ShowMessage(this, static_cast<Message>(outcome.failure),
                    QString::fromStdString(outcome.note));
    } else if (outcome.failure >= 0) {
        ShowMessage(this, static_cast<Message>(outcome.failure));
    } else if (outcome.announced) {
        ShowMessage(this, Message::kJobDone, QString::fromStdString(outcome.note));
    }
    SetJobControlsEnabled(true);
    ApplyMapOrLogo();
    UpdateButtons();
    ShowJobProgress(false);
    // The recording is taken up again where it was (the first of the list, from its start,
    // after a relist), unless its source went meanwhile.
    const int current = std::max(jobView_.resumeRow, 0);
    if (!jobs_.sourceLost() && current < static_cast<int>(files_->rows().size())) {
        currentIndex_ = -1;
        files_->SelectRow(current);
        OnRecordingSelected(current);
    }
}

}  // namespace tavrilo
