#pragma once
// The road of a recording from a selection to the views: the settle time of a selection, the
// opening's four stages, the end of a recording and the run on into the next folders, and what
// a pulled source closes. It drives the opening sequence's rules (opening_rules.h) and owns the
// list's current index, the path being opened and the recording the views show. It is the file
// manager's host: the panel's notices arrive here, queued.

#include <QPointer>
#include <QTimer>
#include <mutex>
#include <string>
#include <thread>

#include "engine/recording_snapshot.h"
#include "files/file_manager_host.h"
#include "ui/main/opening_rules.h"

class QTreeWidgetItem;
class QWidget;

namespace tavrilo {

class CquovelDlg;

class PlaybackFlow : public FileManagerHost {
  public:
    explicit PlaybackFlow(CquovelDlg& window) : w_(window) {}

    // The open recording's first frame is shown and its track published: the opening is over.
    bool loaded() const { return opening_.published(); }
    // A selection waits for its settle time or an opening runs.
    bool busy() const { return opening_.busy; }
    // Where the recording is on its road from a selection to the views.
    const OpeningState& opening() const { return opening_; }
    // How many recordings the window has begun to open since it started.
    int openingsStarted() const { return opening_.openings; }
    // The row of the file manager's list that is open; -1 for none.
    int currentIndex() const { return currentIndex_; }
    // What the views show of the open recording; null before its publication.
    const RecordingData& recording() const { return recording_; }

    // Opens a recording through the engine; the opening goes on through the player's notice
    // and ends with its first frame shown (loaded()). False when the engine cannot open it.
    bool OpenRecording(const std::string& path);
    // Closes the current recording and empties the views that show it.
    void CloseRecording();
    void CloseRecordingViews();
    // Starts the settle time of a selection (`event`: a choice in the list, or an advance).
    void StartSelection(OpeningEvent event, bool clearInfo);
    // Takes the opening sequence one step and returns what the window is to do; the wait
    // cursor follows the new state.
    uint32_t Advance(OpeningEvent event);
    void AdvanceTo(int index, bool forward);
    // After a source was loaded: the folder the file manager chose is listed.
    void ListChosenFolder();
    std::string OpenPath();  // the recording being opened
    // The player's notices (through the video view).
    void OnPlayerOpened();  // opening, stage 2
    void OnPlayerEnded();
    void OnPlayerFailed();
    // The window's messages and timers.
    void OnSettleTimer();  // opening, stage 1
    void OnSelectTimeout();
    void OnOpenReady(intptr_t generation);  // stage 3
    void OnAfterOpen();                     // stage 4
    void OnSourceLost();
    // Ends the opening's threads (the window's shut-down).
    void JoinOpeningThreads();

    // FileManagerHost.
    void OnFolderSelected(QTreeWidgetItem* item) override;
    void OnRecordingSelected(int row) override;
    void OnListFiltered(int keptRow) override;

    // The playback flow's state: the opening stages, the end handling and continuing. Changed
    // only by Advance, on the window thread.
    OpeningState opening_;
    QTimer settleTimer_;     // TIMER_SELECT_SETTLE, 500 ms once
    QTimer timeoutTimer_;    // TIMER_SELECT_TIMEOUT, 30 s once
    QTimer afterOpenTimer_;  // TIMER_AFTER_OPEN, 100 ms once
    // The window's first lock ("hMutexCache"), above what it guards: the file manager's rows,
    // the current index and the path being opened. Order: this, then the event points' lock,
    // then the engine's own; never the other way round. The opening and prefetch threads take
    // none of the window's: the paths they read are copied for them on the window thread.
    std::recursive_mutex listMutex_;
    int currentIndex_ = -1;
    std::string openPath_;
    // What the views show of the open recording, from its publication to its release.
    RecordingData recording_;

  private:
    void OnOpenFailed();
    // Ends a selection or opening that cannot go on: only the browse button stays.
    void GiveUpOpening();
    // Tells the view the projection and shows the first frame; a recording's camera block
    // (one of mode 'R' or 'D') chooses the projection first.
    void ApplyProjection(const CameraInfo& camera);
    void StartPrefetch();
    // The engine lets go of the open recording; the position refresh stops and the views
    // forget it.
    void ReleaseMovie();
    // Hands the views the recording they show (null: none).
    void ShowRecording(RecordingData recording);
    QTreeWidgetItem* NextFolder() const;
    void EndOfFolder();
    // Ends the run of playback into the next folders: enlarging and full screen end.
    void EndRun();
    // Stops the 30 s limit and gives the panels and buttons back after a selection's wait.
    void StopWaiting();
    void CollectGroupTrack();

    CquovelDlg& w_;
    std::thread openThread_;
    std::thread prefetchThread_;
};

}  // namespace tavrilo
