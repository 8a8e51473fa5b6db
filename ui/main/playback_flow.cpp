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

#include "files/c_filer_container_dlg.h"
#include "files/file_manager_rules.h"
#include "platform/memory.h"
#include "recordings/names.h"
#include "texts/trip_texts.h"
#include "texts/ui_texts.h"
#include "ui/child_windows/c_controller_dlg.h"
#include "ui/child_windows/panel_placeholder.h"
#include "ui/main/button_states.h"
#include "ui/main/c_quovel_dlg.h"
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

uint32_t PlaybackFlow::Advance(OpeningEvent event) {
    const OpeningStep step = Step(opening_, event);
    opening_ = step.state;
    w_.layout_.SyncBusyCursor();
    return step.effects;
}

void PlaybackFlow::StopWaiting() {
    timeoutTimer_.stop();
    w_.layout_.SetPanelsEnabled(true, true);
}

void PlaybackFlow::JoinOpeningThreads() {
    Join(openThread_);
    Join(prefetchThread_);
}

void PlaybackFlow::ReleaseMovie() {
    w_.refresh_.positionTimer_.stop();
    w_.refresh_.position_ = {};
    if (w_.ctx_.PlayState != MovieState::kClosed) {
        w_.ops_.UnloadTrack(&w_.ctx_);
        w_.ops_.CloseMovie(&w_.ctx_);
        // The player's frames and threads are gone: what they left free goes back to the
        // system, off this thread (it takes a few milliseconds, and an opening may follow).
        QThreadPool::globalInstance()->start([] { ReturnFreeMemory(); });
    }
    w_.ctx_.MovieLoaded = 0;
    ShowRecording(nullptr);
}

void PlaybackFlow::ShowRecording(RecordingData recording) {
    recording_ = std::move(recording);
    w_.ui_.graph->SetRecording(recording_);
    w_.ui_.info->SetRecording(recording_);
    w_.ui_.mapWrap->SetRecording(recording_);
}

void PlaybackFlow::CloseRecording() {
    w_.ui_.seek->SetMarkedRange(-1, -1);
    w_.ui_.seek->SetRange(0, 0);
    w_.ui_.seek->SetPos(0);
    w_.ui_.graph->SetCursor(0, 0);
    afterOpenTimer_.stop();
    w_.ui_.info->SetRateText({});
    ReleaseMovie();
    JoinOpeningThreads();
    Advance({OpeningEvent::kClosed});
    w_.ui_.movie->RefreshPicture();
    {
        std::lock_guard lock(w_.events_.mutex_);
        w_.events_.points_.clear();
    }
    w_.ui_.graph->SetActive(false);
    w_.ui_.info->Reset();
    engine::PrefetchTrack(&w_.ctx_, nullptr);
    currentIndex_ = -1;
    w_.ui_.files->update();
    w_.ui_.pad->DisableAll();
}

void PlaybackFlow::CloseRecordingViews() {
    w_.ops_.SetRate(&w_.ctx_, 1);
    CloseRecording();
    w_.commands_.SetPlayButton(false);
    Advance({OpeningEvent::kStopped});
    w_.ui_.info->update();
    w_.ui_.graph->update();
    if (!w_.state_.enlarged) {
        w_.ui_.files->update();
    }
    w_.layout_.UpdateButtons();
}

void PlaybackFlow::OnFolderSelected(QTreeWidgetItem* item) {
    std::lock_guard lock(listMutex_);
    if (w_.ctx_.PlayState != MovieState::kClosed) {
        if (w_.ctx_.PlayState == MovieState::kPlaying) {
            w_.ops_.Pause(&w_.ctx_);
        }
        if (!opening_.insideEnd) {
            w_.ops_.Stop(&w_.ctx_);
        }
        if (!opening_.continuing) {
            w_.ops_.SetRate(&w_.ctx_, 1);
        }
    }
    CloseRecording();
    w_.ui_.files->ListFolder(item);
    if (!opening_.insideEnd) {
        w_.clip_.ForgetClip();  // marks name rows of the list they were made on
        w_.commands_.SetPlayButton(false);
        w_.layout_.UpdateButtons();
    }
    if (!w_.ui_.files->rows().empty()) {
        CollectGroupTrack();
        w_.ui_.files->SelectRow(0);
        return;
    }
    // An empty folder: playback runs on into the first following one with recordings, or ends
    // after the last folder.
    if (opening_.continuing) {
        EndOfFolder();
    }
}

void PlaybackFlow::CollectGroupTrack() {
    // The recordings that share the first one's group make the map's group track.
    const RecordingList& rows = w_.ui_.files->rows();
    RecordingList group;
    for (const RecordingEntry& e : rows) {
        if (e.GroupKey == rows.front().GroupKey) {
            group.push_back(e);
        }
    }
    engine::CollectAllTracks(&w_.ctx_, group);
    w_.ui_.mapWrap->SetListRoute(engine::ListRoute(&w_.ctx_));
}

void PlaybackFlow::ListChosenFolder() {
    if (w_.ui_.files->sourceKind() == SourceKind::kFile) {
        if (!w_.ui_.files->rows().empty()) {
            CollectGroupTrack();  // the file alone is its group
        }
    } else if (w_.ui_.files->tree()->currentItem() != nullptr) {
        OnFolderSelected(w_.ui_.files->tree()->currentItem());
    }
}

void PlaybackFlow::OnRecordingSelected(int row) {
    std::lock_guard lock(listMutex_);
    const int count = static_cast<int>(w_.ui_.files->rows().size());
    if (row == currentIndex_ || row < 0 || row >= count) {
        return;
    }
    currentIndex_ = row;
    w_.state_.hasFix = false;
    w_.layout_.ApplyMapOrLogo();
    StartSelection(OpeningEvent{OpeningEvent::kSelected}, true);
}

void PlaybackFlow::OnListFiltered(int keptRow) {
    {
        std::lock_guard lock(listMutex_);
        currentIndex_ = keptRow;
    }
    if (w_.ui_.files->rows().empty()) {
        // Nothing left to show.
        if (w_.ctx_.PlayState == MovieState::kPlaying) {
            w_.ops_.Pause(&w_.ctx_);
        }
        CloseRecordingViews();
        w_.ui_.info->Reset();
        return;
    }
    CollectGroupTrack();
    w_.layout_.UpdateButtons();  // the previous and next recordings changed
}

void PlaybackFlow::StartSelection(OpeningEvent event, bool clearInfo) {
    if (w_.ctx_.PlayState == MovieState::kPlaying || w_.ctx_.PlayState == MovieState::kPaused) {
        w_.ops_.Stop(&w_.ctx_);
        w_.commands_.SetPlayButton(false);
    }
    w_.refresh_.positionTimer_.stop();
    w_.ui_.seek->SetPos(0);
    w_.ui_.graph->SetCursor(0, w_.ui_.seek->maximum() - w_.ui_.seek->minimum());
    w_.ui_.graph->SetActive(false);
    if (clearInfo) {
        w_.ui_.info->Reset();
    }
    settleTimer_.stop();
    timeoutTimer_.stop();
    const uint32_t fx = Advance(event);
    w_.layout_.UpdateButtons();
    if (fx & kStartSettle) {
        for (CSkinButton* b : w_.ui_.bar) {
            b->setEnabled(false);
        }
        // The list stays usable while the selection settles, so that moving on through it
        // quickly opens only the recording it rests on.
        w_.layout_.SetPanelsEnabled(false, true);
        timeoutTimer_.start();
        settleTimer_.start();
    }
    if ((fx & kResetRate) && w_.ctx_.RateCode != 1) {
        w_.ops_.SetRate(&w_.ctx_, 1);
    }
}

bool PlaybackFlow::OpenRecording(const std::string& path) {
    {
        std::lock_guard lock(listMutex_);
        openPath_ = path;
    }
    Advance({OpeningEvent::kOpen});
    ReleaseMovie();
    w_.ui_.graph->SetActive(false);
    w_.ui_.graph->update();
    for (CSkinButton* b : w_.ui_.bar) {
        b->setEnabled(false);
    }
    w_.layout_.SetPanelsEnabled(false, false);
    if (w_.ops_.OpenMovie(&w_.ctx_, path.c_str()) != 1) {
        Advance({OpeningEvent::kOpenRefused});
        return false;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    return true;
}

std::string PlaybackFlow::OpenPath() {
    std::lock_guard lock(listMutex_);
    return openPath_;
}

void PlaybackFlow::GiveUpOpening() {
    StopWaiting();
    for (int slot = 0; slot < kButtonCount; ++slot) {
        w_.ui_.bar[static_cast<size_t>(slot)]->setEnabled(slot == 12);  // browse alone
    }
}

void PlaybackFlow::OnSettleTimer() {
    std::string path;
    {
        std::lock_guard lock(listMutex_);
        const RecordingList& rows = w_.ui_.files->rows();
        if (currentIndex_ >= 0 && currentIndex_ < static_cast<int>(rows.size())) {
            path = rows[static_cast<size_t>(currentIndex_)].Path;
        }
    }
    const uint32_t fx = Advance({.kind = OpeningEvent::kSettled, .hasPath = !path.empty()});
    if (fx & kStopWaiting) {
        StopWaiting();
        w_.layout_.UpdateButtons();
    }
    if ((fx & kOpenRecording) && !OpenRecording(path)) {
        OnOpenFailed();
    }
}

void PlaybackFlow::OnPlayerFailed() {
    // The file's structure was sound, its pictures are not: the opening ends now, with the
    // message, instead of at the selection's time limit.
    w_.ctx_.OpenProblem = VideoProblem::kCannotDecode;
    ReleaseMovie();
    OnOpenFailed();
}

void PlaybackFlow::OnOpenFailed() {
    w_.ui_.map->hide();
    bool later = false;
    {
        std::lock_guard lock(listMutex_);
        later = currentIndex_ + 1 < static_cast<int>(w_.ui_.files->rows().size());
    }
    const uint32_t fx = Advance(
        {.kind = OpeningEvent::kOpenFailed, .later = later, .nextFolder = NextFolder() != nullptr});
    GiveUpOpening();
    w_.layout_.SetEnlarged(false);
    if (fx & kNextFolder) {
        EndOfFolder();
    } else {
        // Later recordings wait, or nothing follows (a single file, the last folder): the
        // message says why, a file cut short, sound only, ...
        ShowMessage(&w_, Message::kOpenFailed, VideoProblemText(w_.ctx_.OpenProblem));
    }
}

void PlaybackFlow::OnSelectTimeout() {
    if (Advance({OpeningEvent::kTimedOut}) & kGiveUp) {
        GiveUpOpening();
    }
}

void PlaybackFlow::OnPlayerOpened() {
    if (w_.ctx_.PlayState == MovieState::kClosed ||
        !(Advance({OpeningEvent::kPlayerOpened}) & kReadTrack)) {
        return;  // the notice of a player closed since
    }
    settleTimer_.stop();
    w_.layout_.UpdateRateLabel();
    if (!w_.state_.fullScreen) {
        w_.layout_.SendViewAspect();
    }
    w_.ui_.pad->SetButtonsEnabled(PadButtonStates(w_.state_.projection, false));
    Join(openThread_);
    // The track is read a moment after the player opened, so as not to slow the player's own
    // start: a timer here on the window thread, then the reading on a thread of its own.
    const int64_t generation = opening_.generation;
    QTimer::singleShot(kPrefetchDelay, &w_, [this, generation] {
        if (generation != opening_.generation || w_.ctx_.PlayState == MovieState::kClosed) {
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
            engine::PrefetchTrack(&w_.ctx_, path.c_str());
            PostAppMessage(&w_, UWM_OPEN_READY, static_cast<intptr_t>(generation), 0);
        });
    });
}

void PlaybackFlow::OnOpenReady(intptr_t generation) {
    if (w_.ctx_.PlayState == MovieState::kClosed) {
        return;
    }
    uint32_t fx = Advance({.kind = OpeningEvent::kTrackRead, .generation = generation});
    if (!(fx & kLoadTrack)) {
        return;
    }
    if (fx & kStopWaiting) {
        StopWaiting();
    }
    w_.layout_.UpdateButtons();
    const bool ok = w_.ops_.LoadTrack(&w_.ctx_, OpenPath().c_str()) == 1;
    fx = Advance({.kind = OpeningEvent::kTrackLoaded, .ok = ok});
    if (!ok) {
        return;
    }
    w_.ctx_.MovieLoaded = 1;
    w_.ops_.SetVolume(&w_.ctx_, w_.state_.volume);
    w_.ops_.SetRate(&w_.ctx_, w_.ctx_.RateCode);
    if (fx & kPlay) {
        w_.ops_.Play(&w_.ctx_);
    }
    w_.commands_.SetPlayButton(w_.ctx_.PlayState == MovieState::kPlaying);
    w_.layout_.UpdateButtons();
    afterOpenTimer_.start();
}

void PlaybackFlow::ApplyProjection(const CameraInfo& camera) {
    if (!w_.state_.threeD) {
        w_.state_.projection = 2;
    } else if (camera.Mode == 'D') {
        // A two-part picture is shown flat; the projection chosen before comes back after it.
        if (w_.state_.projection != 1) {
            w_.state_.savedProjection = w_.state_.projection;
            w_.state_.savedWide = w_.state_.wide;
            w_.layout_.ResetZoom();
        }
        w_.state_.projection = 1;
        w_.state_.aspect = true;
        w_.state_.wide = false;
    } else if (camera.Mode == 'R' && w_.state_.projection == 1) {
        w_.state_.projection = w_.state_.savedProjection;
        w_.state_.wide = w_.state_.savedWide;
    }
    w_.layout_.SetProjection(w_.state_.projection, w_.state_.wide);
    w_.ops_.SetAspectMode(&w_.ctx_, w_.state_.aspect ? 1 : 0);
    if (w_.ctx_.PlayState != MovieState::kPlaying) {
        w_.ops_.SeekFrame(&w_.ctx_, 0);
    }
    w_.layout_.UpdateButtons();
}

void PlaybackFlow::OnAfterOpen() {
    if (w_.ctx_.PlayState == MovieState::kClosed || w_.ctx_.MovieLoaded == 0 ||
        !(Advance({OpeningEvent::kAfterOpen}) & kPublish)) {
        return;
    }
    engine::PublishTrack(&w_.ctx_);
    ShowRecording(engine::PublishedRecording(&w_.ctx_));
    // Without sensor records (a clip of another program) the projection stays as it is, but
    // the picture is placed and shown all the same.
    ApplyProjection(recording_ && !recording_->gps.empty() ? recording_->camera : CameraInfo{});
    w_.ui_.seek->SetRange(0, static_cast<int>(w_.ops_.GetFrameCount(&w_.ctx_)));
    w_.clip_.RefreshClipBand();
    w_.ui_.graph->SetActive(true);
    w_.events_.BuildEventPoints();
    w_.events_.SendTrackToMap();
    w_.layout_.UpdateRateLabel();
    w_.ops_.SetVolume(&w_.ctx_, w_.state_.volume);
    w_.refresh_.RefreshViewsAt(0);
    w_.ui_.mapWrap->MoveMarker();
    w_.refresh_.position_.seekTarget = -1;
    w_.refresh_.positionTimer_.start();
    w_.layout_.PlacePicture();
    w_.layout_.SendViewAspect();
    w_.ops_.Repaint(&w_.ctx_);
    w_.layout_.ApplyMapOrLogo();
    StartPrefetch();
    // After a file job, the recording it closed goes back to where it was.
    if (w_.jobs_.view_.resumeFrame > 0 && OpenPath() == w_.jobs_.view_.resumePath) {
        w_.refresh_.SeekTo(w_.jobs_.view_.resumeFrame);
    }
    w_.jobs_.view_.resumeFrame = -1;
}

void PlaybackFlow::StartPrefetch() {
    Join(prefetchThread_);
    std::string next;
    {
        std::lock_guard lock(listMutex_);
        const RecordingList& rows = w_.ui_.files->rows();
        if (currentIndex_ >= 0 && currentIndex_ + 1 < static_cast<int>(rows.size())) {
            next = rows[static_cast<size_t>(currentIndex_ + 1)].Path;
        }
    }
    if (next.empty()) {
        return;
    }
    prefetchThread_ = std::thread([this, next] { engine::PrefetchTrack(&w_.ctx_, next.c_str()); });
}

void PlaybackFlow::AdvanceTo(int index, bool forward) {
    currentIndex_ = index;
    w_.ui_.files->SelectRow(index);  // the list's notice finds the index current and does nothing
    w_.ui_.seek->SetPos(0);
    StartSelection({.kind = OpeningEvent::kAdvanced, .ok = forward}, false);
}

QTreeWidgetItem* PlaybackFlow::NextFolder() const {
    const QTreeWidgetItem* item = w_.ui_.files->tree()->currentItem();
    if (item == nullptr) {
        return nullptr;
    }
    QTreeWidgetItem* parent = item->parent();
    if (parent != nullptr) {
        const int i = parent->indexOfChild(const_cast<QTreeWidgetItem*>(item));
        return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    }
    const QTreeWidget* tree = w_.ui_.files->tree();
    const int i = tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    return i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

void PlaybackFlow::OnPlayerEnded() {
    if (opening_.ignoreEnds || w_.ctx_.PlayState == MovieState::kClosed) {
        return;
    }
    uint32_t fx = kNoEffect;
    {
        std::unique_lock lock(listMutex_);
        const int count = static_cast<int>(w_.ui_.files->rows().size());
        const bool current = currentIndex_ >= 0 && currentIndex_ < count;
        fx = Advance({.kind = OpeningEvent::kEnded,
                      .later = current && currentIndex_ + 1 < count,
                      .nextFolder = NextFolder() != nullptr,
                      .current = current});
        w_.ui_.movie->StopTimers();
        w_.ui_.pad->Stop();
        w_.ops_.CommitDrag(&w_.ctx_);
        if (fx & kAdvance) {
            AdvanceTo(currentIndex_ + 1, true);
        }
        if (fx & kPauseForFolder) {
            w_.ops_.Pause(&w_.ctx_);
            w_.ops_.SetVolume(&w_.ctx_, w_.state_.volume);
            w_.layout_.UpdateRateLabel();
        }
        if (fx & kRestartLast) {
            if (w_.ctx_.RateCode != 1) {
                w_.ops_.SetRate(&w_.ctx_, 1);
            }
            const int last = currentIndex_;
            currentIndex_ = -1;
            OnRecordingSelected(last);
            Advance({OpeningEvent::kEndHandled});  // the play button follows the stop
            w_.commands_.StopPlayback();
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

void PlaybackFlow::EndOfFolder() {
    if (QTreeWidgetItem* next = NextFolder()) {
        // Listing the next folder selects its first recording, which plays on its own.
        w_.ui_.files->tree()->setCurrentItem(next);
        return;
    }
    if (Advance({OpeningEvent::kFolderEnded}) & kEndRun) {
        EndRun();
    }
}

void PlaybackFlow::EndRun() {
    w_.layout_.SetEnlarged(false);
    if (w_.state_.fullScreen) {
        w_.layout_.LeaveFullScreen();
    } else {
        w_.ui_.files->SetLayout(w_.state_.layout);
    }
}

void PlaybackFlow::OnSourceLost() {
    const std::string lost = w_.ui_.files->treeRoot();
    // A job stops after the file it is at; its end reports the loss and brings the controls
    // back.
    w_.jobs_.runner_.LoseSource();
    if (w_.ctx_.PlayState == MovieState::kPlaying) {
        w_.ops_.Pause(&w_.ctx_);
    }
    w_.ops_.Stop(&w_.ctx_);
    w_.ops_.SetRate(&w_.ctx_, 1);
    settleTimer_.stop();
    timeoutTimer_.stop();
    Advance({OpeningEvent::kSourceLost});
    if (!w_.jobs_.runner_.running()) {
        w_.layout_.SetPanelsEnabled(true, true);
    }
    CloseRecording();
    w_.commands_.SetPlayButton(false);
    w_.layout_.UpdateButtons();
    w_.ui_.files->update();
    w_.state_.csvAvailable = false;
    w_.layout_.SetEnlarged(false);
    if (w_.state_.fullScreen) {
        w_.layout_.LeaveFullScreen();
    }
    // The program ran from the pulled card: nothing of it can be trusted to load any more.
    if (!lost.empty() && !w_.options_.executablePath.empty() &&
        Inside(w_.options_.executablePath, lost)) {
        w_.ShutDown();
        w_.QDialog::done(0);
        QCoreApplication::quit();
    }
}

}  // namespace tavrilo
