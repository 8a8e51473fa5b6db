#pragma once
// The viewer's main window: one fixed 1120 x 700 skinned window that holds every view, owns
// the engine, and is where every user action enters the program. Its code is split by concern:
// initialisation, painting and the window's own input here; layouts, full screen and the zoom
// in main_window_layout.cpp; private messages, the video view's notices and the context menu in
// main_window_messages.cpp. Its parts with state of their own: the road of a recording from a
// selection to the views (OpeningSequence, opening_sequence.h, driven by playback_flow.cpp),
// the file jobs' thread (FileJobRunner) and the layouts' rectangles (window_layout.h).

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "files/browse_folder.h"
#include "files/c_filer_container_dlg.h"
#include "files/removable_drives.h"
#include "map/c_google_map_dlg_wrap.h"
#include "platform/settings.h"
#include "recordings/event_classes.h"
#include "ui/main/c_clip_export_dlg.h"
#include "ui/main/c_movie_static.h"
#include "ui/main/clip_marks.h"
#include "ui/main/file_job_runner.h"
#include "ui/main/movie_interaction.h"
#include "ui/main/opening_sequence.h"
#include "ui/main/player_keys.h"
#include "ui/main/window_layout.h"
#include "ui/main/window_message_ids.h"
#include "video/render/view_control.h"
#include "video/render/view_path.h"

namespace tavrilo {

class CLogoDlg;
class CMovieDialog;
class CSkinButton;
class CSkinProgressBarCtrl;
class CSkinSliderCtrl;
class PanelPlaceholder;
class CGSensorDlg;
class CInfoDlg;
class CControllerDlg;
class CSettingDlg;
class CUpdateDialog;
class UpdateChecker;
class GLPresentEngine;

// The keys the window's player acts on, wherever the keyboard is in the window (OnPlayerKey).
extern const std::array<int, 12> kPlayerKeys;

// The command ids of the button bar (38000 + slot) and the caption buttons.
inline constexpr int kCommandBar = 38000;
inline constexpr int kCommandClose = 16;
inline constexpr int kCommandMinimise = 17;
inline constexpr int kCommandSize = 18;
// The clip export's commands (the view's menu; keys I and O), numbered on from 38300.
enum ClipCommand : int {
    kCommandClipIn = 38300,  // mark the start
    kCommandClipOut,         // mark the end
    kCommandClipExport,      // export the marked range
    kCommandClipPath,        // keep the sphere's turns while the range plays (a switch)
};

struct MainWindowOptions {
    std::string startFolder = Settings::CurrentFolder();  // holds Default_Folder.ini
    // Opened at start instead of the last source, with its kind.
    std::string source;
    SourceKind sourceKind = SourceKind::kFolder;
    // The removable drives; the desktop's by default, tests offer their own.
    std::shared_ptr<const DriveSource> drives;
    // Whether an OpenGL 3.3 core context can be made; tests replace it.
    std::function<bool()> probe3d;
    // Shows the engine's and the start-up's messages; tests replace it to read them.
    std::function<void(const QString& text, const QString& caption)> showError;
    // The folder chooser of the snapshot command; the desktop's by default.
    FolderPicker pickFolder;
    // Where the program itself lives: when its source is pulled the program ends.
    std::string executablePath;
    // Moves a recording to the trash (the desktop's trash by default); false when it cannot.
    std::function<bool(const std::string& path)> moveToTrash;
    // The export's size and overlay, asked with the clip dialog; nullopt when cancelled.
    std::function<std::optional<ClipChoice>(QWidget* owner)> pickClipOptions;
    // The join's and the clip's output file, asked with the save dialog; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& proposed)> pickSaveFile;
    // The bytes free for the user in a folder.
    std::function<uint64_t(const std::string& folder)> freeSpace;
    // Opens a web page (the update window's links); the desktop's handler by default.
    std::function<void(const QUrl& url)> openLink;
    // Sees each progress report of a file job, on the job's thread (tests pull the card there).
    std::function<void(int64_t done, int64_t total)> jobProgressSeen;
    // How long the update check waits for each file.
    int updateTimeoutMs = 10000;
    // The map's tile and check addresses; the settings' "MAP" values (or their defaults)
    // when not given.
    std::optional<MapOptions> map;
};

class CquovelDlg : public QDialog, public MovieViewHost, public FileManagerHost {
    Q_OBJECT
  public:
    explicit CquovelDlg(MainWindowOptions options = {});
    ~CquovelDlg() override;

    // What the window shows, for the tests and the tools.
    int layoutMode() const { return state_.layout; }
    bool fullScreen() const { return state_.fullScreen; }
    bool wide() const { return state_.wide; }
    int projection() const { return state_.projection; }
    bool threeD() const { return state_.threeD; }
    // The open recording's first frame is shown and its track published: the opening is over.
    bool loaded() const { return flow_.published(); }
    // A selection waits for its settle time or an opening runs.
    bool busy() const { return flow_.busy; }
    // Where the recording is on its road from a selection to the views.
    const OpeningState& opening() const { return flow_; }
    // How many recordings the window has begun to open since it started.
    int openingsStarted() const { return flow_.openings; }
    const std::vector<EventPoint>& eventPoints() const { return events_; }
    // What the views show of the open recording; null before its publication.
    const RecordingData& recording() const { return recording_; }
    CControllerDlg* pad() const { return pad_; }
    bool jobRunning() const { return jobs_.running(); }
    // The running job's source was lost (read from any thread).
    bool jobSourceLost() const { return jobs_.sourceLost(); }
    CSettingDlg* settingsWindow() const { return settingsDlg_; }
    // The update window the check opened, if one is open.
    CUpdateDialog* updateWindow() const;
    const UpdateChecker& updateChecker() const { return *update_; }
    CGoogleMapDlgWrap& mapHost() const { return *mapWrap_; }
    // The map is shown rather than the logo.
    bool mapShown() const { return map_->isVisible(); }
    const ZoomState& zoom() const { return state_.zoom; }
    EngineContext& engine() { return ctx_; }
    CMovieStatic* movieView() const { return movie_; }
    QWidget* videoContainer() const { return videoContainer_; }
    CSkinButton* barButton(int slot) const { return bar_[static_cast<size_t>(slot)]; }
    CSkinButton* sizeButton() const { return sizeButton_; }
    CSkinSliderCtrl* seekSlider() const { return seek_; }
    CSkinSliderCtrl* volumeSlider() const { return volumeSlider_; }
    CSkinProgressBarCtrl* progressBar() const { return progress_; }
    CLogoDlg* logo() const { return logo_; }
    CMovieDialog* mapFrame() const { return mapFrame_; }
    CInfoDlg* infoPanel() const { return info_; }
    CGSensorDlg* graph() const { return graph_; }
    QWidget* panel(const char* name) const;
    const Settings& settings() const { return settings_; }
    int errorsShown() const { return errorsShown_; }

    // The commands of the window (buttons, menu).
    void OnCommand(int id);
    void SetLayout(int layout);
    // The projection and the panorama's wide arrangement (the display-mode command).
    void SetProjection(int mode, bool wide);
    bool EnterFullScreen();
    void LeaveFullScreen();
    // Opens a recording through the engine; the opening goes on through the player's notice
    // and ends with its first frame shown (loaded()). False when the engine cannot open it.
    bool OpenRecording(const std::string& path);
    // Closes the current recording and empties the views that show it.
    void CloseRecording();
    // Shows frame `frame` and moves the engine there (the seek slider, a jump to an event).
    void SeekTo(int64_t frame);
    // Starts a file job on its own thread, the recording back at its start and the controls
    // off until it ends. False when a job runs already or the recording is about to end.
    // `succeeded` runs on the window thread after a job that announced its completion.
    // `failed` runs there after a job that reported a failure. A job still running when its
    // source is lost is asked to stop, and ends with `lostMessage` (a Message) unless it had
    // finished; `failed` runs then too.
    bool StartFileJob(FileJob job, std::function<void()> succeeded = {},
                      std::function<void()> failed = {}, int lostMessage = -1);
    // The CSV command (38015): the summary of the source's recordings into a chosen folder.
    void ExportCsvCommand();
    // The delete command (38013): the chosen recordings go to the trash.
    void DeleteCommand();
    // The join command (38007): the chosen consecutive recordings into one new MP4.
    void JoinCommand();
    // The still-picture command (38006): a JPEG of the view as shown, in a folder the user picks.
    void TakeSnapshot();
    // Marks the clip's start or end at the picture shown (keys I and O, the view's menu).
    void MarkClip(bool start);
    // The clip command: the marked range as an MP4 of the view, a file job.
    void ExportClipCommand();
    const ClipMarks& clipMarks() const { return clipMarks_; }
    // Whether the sphere view's turns are kept while the marked range plays (the view's
    // menu), and what was kept.
    bool recordingViewPath() const { return state_.recordPath; }
    const ViewPath& viewPath() const { return viewPath_; }
    // Runs the shut-down and ends the window.
    void ShutDown();

    // MovieViewHost: the video view's direct notifications.
    void OnViewZoomStep(QPoint click) override;
    void OnViewWheel(QPoint at, int notches) override;
    void OnViewDoubleClick() override;
    void OnViewContextMenu(QPoint screen) override;
    void OnPlayerOpened() override;  // opening, stage 2
    void OnPlayerEnded() override;
    void OnPlayerFailed() override;
    void OnViewResized() override;

    // FileManagerHost.
    void OnFolderSelected(QTreeWidgetItem* item) override;
    void OnRecordingSelected(int row) override;
    void OnListFiltered(int keptRow) override;
    CFilerContainerDlg* fileManager() const { return files_; }
    // The browse command: the source dialog, then the file manager opens the choice.
    void BrowseSource();
    int currentIndex() const { return currentIndex_; }

    // The context menu's items for the current state (what OnViewContextMenu shows).
    std::vector<struct MenuItem> ContextMenuItems() const;

  public slots:
    void accept() override {}  // Enter does nothing
    // Escape reaches the window through its player keys (OnPlayerKey); the dialog's own
    // cancel does nothing.
    void reject() override {}

  protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    // The video's picture drawn again after a paint of the window over it.
    void RefreshVideoAfterPaint();
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

  private:
    // The state of the window, in the order the description keeps it.
    struct State {
        int layout = 0;
        bool fullScreen = false;
        int projection = 2;
        int savedProjection = 2;
        bool savedWide = false;
        bool wide = false;
        bool threeD = false;
        bool aspect = true;
        uint16_t volume = 65535;
        ZoomState zoom;
        bool mapHidden = false;
        bool mapCheckActive = false;
        bool hasFix = false;  // the current sample has a GPS fix
        bool flipped = false;
        bool mapConnected = false;  // what the map-or-logo rule last saw
        bool initialised = false;
        bool csvAvailable = false;
        bool enlarged = false;    // the information form is enlarged
        bool cursorBusy = false;  // the wait cursor is shown
        bool recordPath = false;  // the sphere's turns are kept while the clip's range plays
        QPoint windowPosition;
        // The play state to restore after a full-screen switch.
        MovieState resumeState = MovieState::kClosed;
    };

    void Initialise();
    void CreateChildren();
    void CreateButtons();
    void OnInitDone();
    void ShowError(const QString& text, const QString& caption);
    void ApplyVolume(uint16_t volume);
    void OnSliderMessage(uint32_t message, int id, int position);

    // playback_flow.cpp
    // Starts the settle time of a selection (`event`: a choice in the list, or an advance).
    void StartSelection(OpeningEvent event, bool clearInfo);
    void OnSettleTimer();  // opening, stage 1
    void OnSelectTimeout();
    void OnOpenFailed();
    // Ends a selection or opening that cannot go on: only the browse button stays.
    void GiveUpOpening();
    std::string OpenPath();                 // the recording being opened
    void OnOpenReady(intptr_t generation);  // stage 3
    void OnAfterOpen();                     // stage 4
    // Tells the view the projection and shows the first frame; a recording's camera block
    // (one of mode 'R' or 'D') chooses the projection first.
    void ApplyProjection(const CameraInfo& camera);
    void StartPrefetch();
    void JoinOpeningThreads();
    // The engine lets go of the open recording; the position refresh stops and the views
    // forget it.
    void ReleaseMovie();
    // Hands the views the recording they show (null: none).
    void ShowRecording(RecordingData recording);
    void AdvanceTo(int index, bool forward);
    QTreeWidgetItem* NextFolder() const;
    void EndOfFolder();
    void CloseRecordingViews();
    void OnSourceLost();
    // Takes the opening sequence one step and returns what the window is to do; the wait
    // cursor follows the new state.
    uint32_t Advance(OpeningEvent event);
    // Ends the run of playback into the next folders: enlarging and full screen end.
    void EndRun();
    // Stops the 30 s limit and gives the panels and buttons back after a selection's wait.
    void StopWaiting();
    void SyncBusyCursor();
    // The controls beside the bar: caption buttons, trip panel, file manager, pad.
    void SetPanelsEnabled(bool on, bool keepList);
    void UpdateRateLabel();
    void SetEnlarged(bool on);
    // After a source was loaded: the folder the file manager chose is listed.
    void ListChosenFolder();
    void CollectGroupTrack();

    // event_points.cpp
    void BuildEventPoints();
    void JumpToEvent(bool next);

    // The map page is ready: the update check starts the first time.
    void OnMapReady();
    // The track reset and the event markers, when the page is ready and a recording is open.
    void SendTrackToMap();
    bool MapWanted() const;
    void ShowUpdate(const QString& message);
    // The sphere's start view, drawn again (the pad's reset, the menu's and the bar's).
    void ResetView();

    // file_jobs.cpp
    void ShowJobProgress(bool on);
    void SetJobControlsEnabled(bool on);
    void OnJobDone();
    void OnJobRelist();

    // playback_commands.cpp
    bool Ending() const;  // within the end margin: the controls wait for the end
    void SetPlayButton(bool playing);
    void StopPlayback();
    void GoToStart();
    void PlayOrPause();
    void StepRate(bool faster);
    void PreviousRecording();
    void NextRecording();
    void StepFrame(int delta);  // while paused or stopped: one frame back or on
    // A player key pressed anywhere in the window (PlayerKeys): Escape cancels a running file
    // job (the clip export stops after its picture) or ends full screen, the others do what
    // their buttons do.
    void OnPlayerKey(int key);

    // position_refresh.cpp
    void OnPositionTick();
    // Shows frame `frame` in the seek slider, the trip panel and the graph's cursor.
    void RefreshViewsAt(int64_t frame);

    // snapshot_command.cpp: the video view at the capture size of its projection, and back.
    bool PrepareCaptureWindow();
    void RestoreCaptureWindow();
    void ResizeVideoWindow(const QRect& rect);

    // clip_command.cpp: the marked range on the seek bar of the recording shown; the marks and
    // the kept path forgotten (a new list); the view's turn kept while the range plays.
    void RefreshClipBand();
    void ForgetClip();
    void KeepViewTurn(int64_t position);

    // main_window_layout.cpp
    void PlaceChildren();
    void ApplyMapOrLogo();
    // Applies the map-or-logo rule again when the connection or the map's availability
    // changed since it last was (the idle timer's and the position tick's look).
    void RefreshMapOrLogo();
    void ResetZoom();
    // Where the zoom centres when reset: the layout's centre, or the screen's in full screen.
    QPoint ZoomCentre() const;
    void ApplyZoom();
    void SendViewAspect();
    // Enables the bar's buttons by the rules of the current state.
    void UpdateButtons();
    // Hands the zoom to the engine, which places the picture in the view.
    void PlacePicture();
    void UpdateSizeTooltip();
    QRect Monitor() const;
    int FramesLeft() const;

    MainWindowOptions options_;
    Settings settings_;
    EngineContext ctx_;
    const EngineOps& ops_;
    CMoment moment_;
    State state_;
    // The window's two locks, each above the fields it guards. Order: listMutex_, then
    // eventMutex_, then the engine's own (taken inside its operations and engine::ReadTrack);
    // never the other way round. The opening and prefetch threads take none of the window's:
    // the paths they read are copied for them on the window thread.
    //
    // "hMutexCache": the file manager's rows, the current index and the path being opened.
    std::recursive_mutex listMutex_;
    int currentIndex_ = -1;  // the row of the file manager's list that is open
    std::string openPath_;   // the recording being opened
    // "hMutexCpSet": the event points.
    std::recursive_mutex eventMutex_;
    std::vector<EventPoint> events_;  // each index is a frame
    // What the views show of the open recording, from its publication to its release.
    RecordingData recording_;

    CMovieStatic* movie_ = nullptr;  // owned by its container
    QWidget* videoContainer_ = nullptr;
    CSkinSliderCtrl* seek_ = nullptr;
    CSkinSliderCtrl* volumeSlider_ = nullptr;
    CSkinProgressBarCtrl* progress_ = nullptr;
    CLogoDlg* logo_ = nullptr;
    CMovieDialog* mapFrame_ = nullptr;
    std::unique_ptr<CGoogleMapDlgWrap> mapWrap_;
    QWidget* map_ = nullptr;  // the map host's widget
    CInfoDlg* info_ = nullptr;
    CGSensorDlg* graph_ = nullptr;
    CControllerDlg* pad_ = nullptr;
    CFilerContainerDlg* files_ = nullptr;
    std::array<CSkinButton*, kButtonCount> bar_{};
    CSkinButton* closeButton_ = nullptr;
    CSkinButton* sizeButton_ = nullptr;
    CSkinButton* minimiseButton_ = nullptr;
    QTimer idleTimer_;       // TIMER_IDLE, 1 s
    QTimer displayOnTimer_;  // TIMER_DISPLAY_ON, 100 ms once
    QTimer positionTimer_;   // TIMER_POSITION, 50 ms while a recording is open
    struct Refresh {
        bool ending = false;      // the end margin was entered and the controls switched off
        int64_t seekTarget = -1;  // the frame last asked for; -1 when none is pending
    } refresh_;
    // The playback flow's state: the opening stages, the end handling and continuing. Changed
    // only by Advance, on the window thread.
    OpeningState flow_;
    struct SeekDrag {
        MovieState before = MovieState::kClosed;
        bool thumb = false;  // the press hit the thumb: the release seeks
        bool moved = false;
        QElapsedTimer preview;  // since the thumb's picture was last shown
    } seekDrag_;
    static constexpr int kThumbPreviewMs = 150;
    FileJobRunner jobs_;
    // The widget that had the keyboard while the panels waited for an opening.
    QPointer<QWidget> focusBeforeWait_;
    ClipMarks clipMarks_;
    ViewPath viewPath_;
    std::unique_ptr<GLPresentEngine> clipEngine_;  // lent to a clip's job while it runs
    // What the window keeps while a job runs.
    struct JobView {
        int resumeRow = -1;  // the recording taken up again when the job ends
        // Where it was, and the frame it goes back to once it is open again (-1: its start).
        std::string resumePath;
        int64_t resumeFrame = -1;
        QRect videoRect;  // the video's place while the bar takes its bottom
    } jobView_;
    QTimer settleTimer_;     // TIMER_SELECT_SETTLE, 500 ms once
    QTimer timeoutTimer_;    // TIMER_SELECT_TIMEOUT, 30 s once
    QTimer afterOpenTimer_;  // TIMER_AFTER_OPEN, 100 ms once
    std::thread openThread_;
    std::thread prefetchThread_;
    CSettingDlg* settingsDlg_ = nullptr;
    std::unique_ptr<UpdateChecker> update_;
    QPointer<CUpdateDialog> updateDlg_;
    bool moving_ = false;
    QPoint grabOffset_;
    bool videoRefreshQueued_ = false;
    int errorsShown_ = 0;
    struct Capture {
        QRect rect;
        bool aspect = true;
    } capture_;
};

}  // namespace tavrilo
