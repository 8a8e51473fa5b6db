#pragma once
// The viewer's main window: one fixed 1120 x 700 skinned window that holds every view, owns the
// engine, and is where every user action enters the program. It is composed of parts, each with
// its state and its header:
//   playback_flow.h      a recording's road from a selection to the views, ends, the run on
//   playback_commands.h  the bar's playback commands and the player's keys
//   position_refresh.h   the position tick, seeks, the seek bar and the volume slider
//   layout_control.h     layouts, full screen, projection, zoom, map or logo, enabled states
//   view_input.h         what the video view tells the window, the context menu
//   event_points.h       the G-sensor events, their map markers and the jumps between them
//   file_jobs.h          CSV, deletion and join on the job thread, the progress bar
//   clip_command.h       the clip's marks, kept turns and export
//   snapshot_command.h   the still picture
// They share the engine, the settings, the display state (window_state.h) and the children
// (window_children.h). Here: start-up, shut-down, painting, the window's own input
// (c_quovel_dlg.cpp) and the messages and commands it dispatches (window_messages.cpp).

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "engine/engine.h"
#include "platform/settings.h"
#include "ui/child_windows/movie_interaction.h"
#include "ui/main/clip_command.h"
#include "ui/main/event_points.h"
#include "ui/main/file_jobs.h"
#include "ui/main/layout_control.h"
#include "ui/main/main_window_options.h"
#include "ui/main/playback_commands.h"
#include "ui/main/playback_flow.h"
#include "ui/main/position_refresh.h"
#include "ui/main/snapshot_command.h"
#include "ui/main/view_input.h"
#include "ui/main/window_children.h"
#include "ui/main/window_message_ids.h"
#include "ui/main/window_state.h"

namespace tavrilo {

class CSettingDlg;
class CUpdateDialog;
class UpdateChecker;

// The settings window and the update check with the window it opens, if one is open.
struct Maintenance {
    CSettingDlg* settingsWindow = nullptr;
    std::unique_ptr<UpdateChecker> checker;
    QPointer<CUpdateDialog> updateWindow;
};

class CquovelDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CquovelDlg(MainWindowOptions options = {});
    ~CquovelDlg() override;

    // What the window shows and does, part by part, for the tests and the tools.
    const WindowState& display() const { return state_; }
    const WindowChildren& ui() const { return ui_; }
    PlaybackFlow& flow() { return flow_; }
    LayoutControl& layout() { return layout_; }
    PositionRefresh& refresh() { return refresh_; }
    const ViewInput& input() const { return input_; }
    const EventPoints& events() const { return events_; }
    FileJobs& jobs() { return jobs_; }
    const ClipCommands& clip() const { return clip_; }
    const Maintenance& maintenance() const { return maintenance_; }
    EngineContext& engine() { return ctx_; }
    const Settings& settings() const { return settings_; }

    // The commands of the window (buttons 38000 + slot, caption buttons, menu items).
    void OnCommand(int id);
    // Runs the shut-down and ends the window.
    void ShutDown();

  public slots:
    void accept() override {}  // Enter does nothing
    // Escape reaches the window through its player keys (OnPlayerKey); the dialog's own
    // cancel does nothing.
    void reject() override {}

  protected:
    bool event(QEvent*) override;
    void changeEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

  private:
    friend class PlaybackFlow;
    friend class PlaybackCommands;
    friend class PositionRefresh;
    friend class LayoutControl;
    friend class ViewInput;
    friend class EventPoints;
    friend class FileJobs;
    friend class ClipCommands;
    friend class SnapshotCommand;

    void Initialise();
    void CreateChildren();
    void CreateButtons();
    // The tooltips and texts the window keeps, in the current language.
    void Retranslate();
    void OnInitDone();
    void ShowError(const QString& text, const QString& caption);
    void ApplyVolume(uint16_t volume);
    // The video's picture drawn again after a paint of the window over it.
    void RefreshVideoAfterPaint();
    // The sphere's start view, drawn again (the pad's reset, the menu's and the bar's).
    void ResetView();
    // The map page is ready: the update check starts the first time.
    void OnMapReady();
    void ShowUpdate(const QString& message);
    // The browse command: the source dialog, then the file manager opens the choice.
    void BrowseSource();

    MainWindowOptions options_;
    Settings settings_;
    EngineContext ctx_;
    const EngineOps& ops_;
    CMoment moment_;
    WindowState state_;
    WindowChildren ui_;
    PlaybackFlow flow_{*this};
    PlaybackCommands commands_{*this};
    PositionRefresh refresh_{*this};
    LayoutControl layout_{*this};
    ViewInput input_{*this};
    EventPoints events_{*this};
    FileJobs jobs_;
    ClipCommands clip_{*this};
    SnapshotCommand snapshot_{*this};
    Maintenance maintenance_;
    QTimer idleTimer_;       // TIMER_IDLE, 1 s
    QTimer displayOnTimer_;  // TIMER_DISPLAY_ON, 100 ms once
    struct TitleDrag {       // the window moved by its top strip
        bool moving = false;
        QPoint grabOffset;
    } titleDrag_;
    bool videoRefreshQueued_ = false;
};

}  // namespace tavrilo
