// The road of a recording through the window: listing a folder, a selection that settles for
// 500 ms before anything opens, the four stages of an opening (the engine's player, the track
// prefetched on a thread, the track loaded, the views set up), the end of a recording and of a
// folder, and a source that vanished.

#include <QApplication>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidgetItem>
#include <chrono>
#include <filesystem>

#include "files/file_manager_rules.h"
#include "platform/memory.h"
#include "recordings/names.h"
#include "texts/trip_texts.h"
#include "texts/ui_texts.h"
#include "ui/main/button_states.h"
#include "ui/main/c_controller_dlg.h"
#include "ui/main/c_quovel_dlg.h"
#include "ui/main/panel_placeholder.h"
#include "views/c_g_sensor_dlg.h"
#include "views/c_info_dlg.h"
#include "widgets/app_message.h"
#include "widgets/c_skin_button.h"
#include "widgets/c_skin_slider_ctrl.h"
#include "widgets/messages.h"

namespace tavrilo {
namespace {

constexpr auto kPrefetchDelay = std::chrono::milliseconds(80);

void Join(std::thread& t) {
    if (t.joinable()) {
        t.join();
    }
}

// Whether `path` lies inside `folder` (or is it), compared by whole path components.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path p = path.lexically_normal();
    const std::filesystem::path f = folder.lexically_normal();
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty() && std::next(fi) == f.end()) {
            break;  // a trailing separator
        }
        if (pi == p.end() || *pi != *fi) {
            return false;
        }
    }
    return true;
}

}  // namespace

uint32_t CquovelDlg::Advance(OpeningEvent event) {
    const OpeningStep step = Step(flow_, event);
    flow_ = step.state;
    SyncBusyCursor();
    return step.effects;
}

void CquovelDlg::StopWaiting() {
    timeoutTimer_.stop();
    SetPanelsEnabled(true, true);
}

void CquovelDlg::JoinOpeningThreads() {
    Join(openThread_);
    Join(prefetchThread_);
}

void CquovelDlg::ReleaseMovie() {
    positionTimer_.stop();
    refresh_ = {};
    if (ctx_.PlayState != MovieState::kClosed) {
        ops_.UnloadTrack(&ctx_);
        ops_.CloseMovie(&ctx_);
        // The player's frames and threads are gone: what they left free goes back to the
        // system, off this thread (it takes a few milliseconds, and an opening may follow).
        QThreadPool::globalInstance()->start([] { ReturnFreeMemory(); });
    }
    ctx_.MovieLoaded = 0;
    ShowRecording(nullptr);
}

void CquovelDlg::ShowRecording(RecordingData recording) {
    recording_ = std::move(recording);
    graph_->SetRecording(recording_);
    info_->SetRecording(recording_);
    mapWrap_->SetRecording(recording_);
}

void CquovelDlg::CloseRecording() {
    seek_->SetMarkedRange(-1, -1);
    seek_->SetRange(0, 0);
    seek_->SetPos(0);
    graph_->SetCursor(0, 0);
    afterOpenTimer_.stop();
    info_->SetRateText({});
    ReleaseMovie();
    JoinOpeningThreads();
    Advance({OpeningEvent::kClosed});
    movie_->RefreshPicture();
    {
        std::lock_guard lock(eventMutex_);
        events_.clear();
    }
    graph_->SetActive(false);
    info_->Reset();
    engine::PrefetchTrack(&ctx_, nullptr);
    currentIndex_ = -1;
    files_->update();
    pad_->DisableAll();
}

void CquovelDlg::CloseRecordingViews() {
    ops_.SetRate(&ctx_, 1);
    CloseRecording();
    SetPlayButton(false);
    Advance({OpeningEvent::kStopped});
    info_->update();
    graph_->update();
    if (!state_.enlarged) {
        files_->update();
    }
    UpdateButtons();
}

void CquovelDlg::OnFolderSelected(QTreeWidgetItem* item) {
    std::lock_guard lock(listMutex_);
    if (ctx_.PlayState != MovieState::kClosed) {
        if (ctx_.PlayState == MovieState::kPlaying) {
            ops_.Pause(&ctx_);
        }
        if (!flow_.insideEnd) {
            ops_.Stop(&ctx_);
        }
        if (!flow_.continuing) {
            ops_.SetRate(&ctx_, 1);
        }
    }
    CloseRecording();
    files_->ListFolder(item);
    if (!flow_.insideEnd) {
        ForgetClip();  // marks name rows of the list they were made on
        SetPlayButton(false);
        UpdateButtons();
    }
    if (!files_->rows().empty()) {
        CollectGroupTrack();
        files_->SelectRow(0);
        return;
    }
    // An empty folder: playback runs on into the first following one with recordings, or ends
    // after the last folder.
    if (flow_.continuing) {
        EndOfFolder();
    }
}

void CquovelDlg::CollectGroupTrack() {
    // The recordings that share the first one's group make the map's group track.
    const RecordingList& rows = files_->rows();
    RecordingList group;
    for (const RecordingEntry& e : rows) {
        if (e.GroupKey == rows.front().GroupKey) {
            group.push_back(e);
        }
    }
    engine::CollectAllTracks(&ctx_, group);
    mapWrap_->SetListRoute(engine::ListRoute(&ctx_));
}

void CquovelDlg::ListChosenFolder() {
    if (files_->sourceKind() == SourceKind::kFile) {
        if (!files_->rows().empty()) {
            CollectGroupTrack();  // the file alone is its group
        }
    } else if (files_->tree()->currentItem() != nullptr) {
        OnFolderSelected(files_->tree()->currentItem());
    }
}

void CquovelDlg::OnRecordingSelected(int row) {
    std::lock_guard lock(listMutex_);
    const int count = static_cast<int>(files_->rows().size());
    if (row == currentIndex_ || row < 0 || row >= count) {
        return;
    }
    currentIndex_ = row;
    state_.hasFix = false;
    ApplyMapOrLogo();
    StartSelection(OpeningEvent{OpeningEvent::kSelected}, true);
}

void CquovelDlg::OnListFiltered(int keptRow) {
    {
        std::lock_guard lock(listMutex_);
        currentIndex_ = keptRow;
    }
    if (files_->rows().empty()) {
        // Nothing left to show.
        if (ctx_.PlayState == MovieState::kPlaying) {
            ops_.Pause(&ctx_);
        }
        CloseRecordingViews();
        info_->Reset();
        return;
    }
    CollectGroupTrack();
    UpdateButtons();  // the previous and next recordings changed
}

void CquovelDlg::StartSelection(OpeningEvent event, bool clearInfo) {
    if (ctx_.PlayState == MovieState::kPlaying || ctx_.PlayState == MovieState::kPaused) {
        ops_.Stop(&ctx_);
        SetPlayButton(false);
    }
    positionTimer_.stop();
    seek_->SetPos(0);
    graph_->SetCursor(0, seek_->maximum() - seek_->minimum());
    graph_->SetActive(false);
    if (clearInfo) {
        info_->Reset();
    }
    settleTimer_.stop();
    timeoutTimer_.stop();
    const uint32_t fx = Advance(event);
    UpdateButtons();
    if (fx & kStartSettle) {
        for (CSkinButton* b : bar_) {
            b->setEnabled(false);
        }
        // The list stays usable while the selection settles, so that moving on through it
        // quickly opens only the recording it rests on.
        SetPanelsEnabled(false, true);
        timeoutTimer_.start();
        settleTimer_.start();
    }
    if ((fx & kResetRate) && ctx_.RateCode != 1) {
        ops_.SetRate(&ctx_, 1);
    }
}

bool CquovelDlg::OpenRecording(const std::string& path) {
    {
        std::lock_guard lock(listMutex_);
        openPath_ = path;
    }
    Advance({OpeningEvent::kOpen});
    ReleaseMovie();
    graph_->SetActive(false);
    graph_->update();
    for (CSkinButton* b : bar_) {
        b->setEnabled(false);
    }
    SetPanelsEnabled(false, false);
    if (ops_.OpenMovie(&ctx_, path.c_str()) != 1) {
        Advance({OpeningEvent::kOpenRefused});
        return false;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    return true;
}

std::string CquovelDlg::OpenPath() {
    std::lock_guard lock(listMutex_);
    return openPath_;
}

void CquovelDlg::GiveUpOpening() {
    StopWaiting();
    for (int slot = 0; slot < kButtonCount; ++slot) {
        bar_[static_cast<size_t>(slot)]->setEnabled(slot == 12);  // browse alone
    }
}

void CquovelDlg::OnSettleTimer() {
    std::string path;
    {
        std::lock_guard lock(listMutex_);
        const RecordingList& rows = files_->rows();
        if (currentIndex_ >= 0 && currentIndex_ < static_cast<int>(rows.size())) {
            path = rows[static_cast<size_t>(currentIndex_)].Path;
        }
    }
    const uint32_t fx = Advance({.kind = OpeningEvent::kSettled, .hasPath = !path.empty()});
    if (fx & kStopWaiting) {
        StopWaiting();
        UpdateButtons();
    }
    if ((fx & kOpenRecording) && !OpenRecording(path)) {
        OnOpenFailed();
    }
}

void CquovelDlg::OnPlayerFailed() {
    // The file's structure was sound, its pictures are not: the opening ends now, with the
    // message, instead of at the selection's time limit.
    ctx_.OpenProblem = VideoProblem::kCannotDecode;
    ReleaseMovie();
    OnOpenFailed();
}

void CquovelDlg::OnOpenFailed() {
    map_->hide();
    bool later = false;
    {
        std::lock_guard lock(listMutex_);
        later = currentIndex_ + 1 < static_cast<int>(files_->rows().size());
    }
    const uint32_t fx = Advance(
        {.kind = OpeningEvent::kOpenFailed, .later = later, .nextFolder = NextFolder() != nullptr});
    GiveUpOpening();
    SetEnlarged(false);
    if (fx & kNextFolder) {
        EndOfFolder();
    } else {
        // Later recordings wait, or nothing follows (a single file, the last folder): the
        // message says why, a file cut short, sound only, ...
        ShowMessage(this, Message::kOpenFailed, VideoProblemText(ctx_.OpenProblem));
    }
}

void CquovelDlg::OnSelectTimeout() {
    if (Advance({OpeningEvent::kTimedOut}) & kGiveUp) {
        GiveUpOpening();
    }
}

void CquovelDlg::OnPlayerOpened() {
    if (ctx_.PlayState == MovieState::kClosed ||
        !(Advance({OpeningEvent::kPlayerOpened}) & kReadTrack)) {
        return;  // the notice of a player closed since
    }
    settleTimer_.stop();
    UpdateRateLabel();
    if (!state_.fullScreen) {
        SendViewAspect();
    }
    pad_->SetButtonsEnabled(PadButtonStates(state_.projection, false));
    Join(openThread_);
    // The track is read a moment after the player opened, so as not to slow the player's own
    // start: a timer here on the window thread, then the reading on a thread of its own.
    const int64_t generation = flow_.generation;
    QTimer::singleShot(kPrefetchDelay, this, [this, generation] {
        if (generation != flow_.generation || ctx_.PlayState == MovieState::kClosed) {
            return;  // another selection since, or closed
        }
        // The path is copied here, not on the thread: the window joins the thread while it
        // may hold the list lock, which the thread must then never wait for.
        const std::string path = OpenPath();
        if (path.empty()) {
            return;
        }
        Join(openThread_);
        openThread_ = std::thread([this, generation, path] {
            engine::PrefetchTrack(&ctx_, path.c_str());
            PostAppMessage(this, UWM_OPEN_READY, static_cast<intptr_t>(generation), 0);
        });
    });
}

void CquovelDlg::OnOpenReady(intptr_t generation) {
    if (ctx_.PlayState == MovieState::kClosed) {
        return;
    }
    uint32_t fx = Advance({.kind = OpeningEvent::kTrackRead, .generation = generation});
    if (!(fx & kLoadTrack)) {
        return;
    }
    if (fx & kStopWaiting) {
        StopWaiting();
    }
    UpdateButtons();
    const bool ok = ops_.LoadTrack(&ctx_, OpenPath().c_str()) == 1;
    fx = Advance({.kind = OpeningEvent::kTrackLoaded, .ok = ok});
    if (!ok) {
        return;
    }
    ctx_.MovieLoaded = 1;
    ops_.SetVolume(&ctx_, state_.volume);
    ops_.SetRate(&ctx_, ctx_.RateCode);
    if (fx & kPlay) {
        ops_.Play(&ctx_);
    }
    SetPlayButton(ctx_.PlayState == MovieState::kPlaying);
    UpdateButtons();
    afterOpenTimer_.start();
}

void CquovelDlg::ApplyProjection(const CameraInfo& camera) {
    if (!state_.threeD) {
        state_.projection = 2;
    } else if (camera.Mode == 'D') {
        // A two-part picture is shown flat; the projection chosen before comes back after it.
        if (state_.projection != 1) {
            state_.savedProjection = state_.projection;
            state_.savedWide = state_.wide;
            ResetZoom();
        }
        state_.projection = 1;
        state_.aspect = true;
        state_.wide = false;
    } else if (camera.Mode == 'R' && state_.projection == 1) {
        state_.projection = state_.savedProjection;
        state_.wide = state_.savedWide;
    }
    SetProjection(state_.projection, state_.wide);
    ops_.SetAspectMode(&ctx_, state_.aspect ? 1 : 0);
    if (ctx_.PlayState != MovieState::kPlaying) {
        ops_.SeekFrame(&ctx_, 0);
    }
    UpdateButtons();
}

void CquovelDlg::OnAfterOpen() {
    if (ctx_.PlayState == MovieState::kClosed || ctx_.MovieLoaded == 0 ||
        !(Advance({OpeningEvent::kAfterOpen}) & kPublish)) {
        return;
    }
    engine::PublishTrack(&ctx_);
    ShowRecording(engine::PublishedRecording(&ctx_));
    // Without sensor records (a clip of another program) the projection stays as it is, but
    // the picture is placed and shown all the same.
    ApplyProjection(recording_ && !recording_->gps.empty() ? recording_->camera : CameraInfo{});
    seek_->SetRange(0, static_cast<int>(ops_.GetFrameCount(&ctx_)));
    RefreshClipBand();
    graph_->SetActive(true);
    BuildEventPoints();
    SendTrackToMap();
    UpdateRateLabel();
    ops_.SetVolume(&ctx_, state_.volume);
    RefreshViewsAt(0);
    mapWrap_->MoveMarker();
    refresh_.seekTarget = -1;
    positionTimer_.start();
    PlacePicture();
    SendViewAspect();
    ops_.Repaint(&ctx_);
    ApplyMapOrLogo();
    StartPrefetch();
    // After a file job, the recording it closed goes back to where it was.
    if (jobView_.resumeFrame > 0 && ctx_.Track.Path == jobView_.resumePath) {
        SeekTo(jobView_.resumeFrame);
    }
    jobView_.resumeFrame = -1;
}

void CquovelDlg::StartPrefetch() {
    Join(prefetchThread_);
    std::string next;
    {
        std::lock_guard lock(listMutex_);
        const RecordingList& rows = files_->rows();
        if (currentIndex_ >= 0 && currentIndex_ + 1 < static_cast<int>(rows.size())) {
            next = rows[static_cast<size_t>(currentIndex_ + 1)].Path;
        }
    }
    if (next.empty()) {
        return;
    }
    prefetchThread_ = std::thread([this, next] { engine::PrefetchTrack(&ctx_, next.c_str()); });
}

void CquovelDlg::AdvanceTo(int index, bool forward) {
    currentIndex_ = index;
    files_->SelectRow(index);  // the list's notice finds the index current and does nothing
    seek_->SetPos(0);
    StartSelection({.kind = OpeningEvent::kAdvanced, .ok = forward}, false);
}

QTreeWidgetItem* CquovelDlg::NextFolder() const {
    const QTreeWidgetItem* item = files_->tree()->currentItem();
    if (item == nullptr) {
        return nullptr;
    }
    QTreeWidgetItem* parent = item->parent();
    if (parent != nullptr) {
        const int i = parent->indexOfChild(const_cast<QTreeWidgetItem*>(item));
        return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    }
    const QTreeWidget* tree = files_->tree();
    const int i = tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    return i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

void CquovelDlg::OnPlayerEnded() {
    if (flow_.ignoreEnds || ctx_.PlayState == MovieState::kClosed) {
        return;
    }
    uint32_t fx = kNoEffect;
    {
        std::unique_lock lock(listMutex_);
        const int count = static_cast<int>(files_->rows().size());
        const bool current = currentIndex_ >= 0 && currentIndex_ < count;
        fx = Advance({.kind = OpeningEvent::kEnded,
                      .later = current && currentIndex_ + 1 < count,
                      .nextFolder = NextFolder() != nullptr,
                      .current = current});
        movie_->StopTimers();
        pad_->Stop();
        ops_.CommitDrag(&ctx_);
        if (fx & kAdvance) {
            AdvanceTo(currentIndex_ + 1, true);
        }
        if (fx & kPauseForFolder) {
            ops_.Pause(&ctx_);
            ops_.SetVolume(&ctx_, state_.volume);
            UpdateRateLabel();
        }
        if (fx & kRestartLast) {
            if (ctx_.RateCode != 1) {
                ops_.SetRate(&ctx_, 1);
            }
            const int last = currentIndex_;
            currentIndex_ = -1;
            OnRecordingSelected(last);
            Advance({OpeningEvent::kEndHandled});  // the play button follows the stop
            StopPlayback();
        }
    }
    if (fx & kNextFolder) {
        EndOfFolder();
    }
    if (fx & kEndRun) {
        EndRun();
    }
    Advance({OpeningEvent::kEndHandled});
}

void CquovelDlg::EndOfFolder() {
    if (QTreeWidgetItem* next = NextFolder()) {
        // Listing the next folder selects its first recording, which plays on its own.
        files_->tree()->setCurrentItem(next);
        return;
    }
    if (Advance({OpeningEvent::kFolderEnded}) & kEndRun) {
        EndRun();
    }
}

void CquovelDlg::EndRun() {
    SetEnlarged(false);
    if (state_.fullScreen) {
        LeaveFullScreen();
    } else {
        files_->SetLayout(state_.layout);
    }
}

void CquovelDlg::OnSourceLost() {
    const std::string lost = files_->treeRoot();
    // A job stops after the file it is at; its end reports the loss and brings the controls
    // back.
    jobs_.LoseSource();
    if (ctx_.PlayState == MovieState::kPlaying) {
        ops_.Pause(&ctx_);
    }
    ops_.Stop(&ctx_);
    ops_.SetRate(&ctx_, 1);
    settleTimer_.stop();
    timeoutTimer_.stop();
    Advance({OpeningEvent::kSourceLost});
    if (!jobs_.running()) {
        SetPanelsEnabled(true, true);
    }
    CloseRecording();
    SetPlayButton(false);
    UpdateButtons();
    files_->update();
    state_.csvAvailable = false;
    SetEnlarged(false);
    if (state_.fullScreen) {
        LeaveFullScreen();
    }
    // The program ran from the pulled card: nothing of it can be trusted to load any more.
    if (!lost.empty() && !options_.executablePath.empty() &&
        Inside(options_.executablePath, lost)) {
        ShutDown();
        QDialog::done(0);
        QCoreApplication::quit();
    }
}

}  // namespace tavrilo
