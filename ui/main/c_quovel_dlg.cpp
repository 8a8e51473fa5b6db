#include "ui/main/c_quovel_dlg.h"
#include "files/c_filer_container_dlg.h"
#include "ui/main/player_keys.h"
#include "video/render/present_engine.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QToolTip>
#include <filesystem>

#include "maintenance/c_setting_dlg.h"
#include "maintenance/c_update_dialog.h"
#include "maintenance/update_check.h"
#include "recordings/names.h"
#include "texts/i18n/ui_language.h"
#include "texts/ui_texts.h"
#include "ui/child_windows/c_controller_dlg.h"
#include "ui/child_windows/c_movie_dialog.h"
#include "ui/child_windows/panel_placeholder.h"
#include "video/present/ffmpeg_backend.h"
#include "views/c_g_sensor_dlg.h"
#include "views/c_info_dlg.h"
#include "widgets/app_message.h"
#include "widgets/c_logo_dlg.h"
#include "widgets/c_resource_image.h"
#include "widgets/c_skin_button.h"
#include "widgets/c_skin_progress_bar_ctrl.h"
#include "widgets/c_skin_slider_ctrl.h"
#include "widgets/messages.h"
#include "widgets/ui_fonts.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

struct BarButton {
    int image;
    int tooltip;  // UI text slot
};
// Slot 11 is the map switch in layout 0 and the reset in layouts 1 and 2 (PlaceChildren).
constexpr std::array<BarButton, kButtonCount> kBar = {{{154, 20},
                                                       {144, 13},
                                                       {148, 12},
                                                       {142, 17},
                                                       {139, 4},
                                                       {145, 9},
                                                       {153, 19},
                                                       {150, 1},
                                                       {200, 21},
                                                       {359, 152},
                                                       {357, 5},
                                                       {358, 155},
                                                       {146, 10},
                                                       {138, 3},
                                                       {151, 16},
                                                       {137, 2}}};

// "3D available": an OpenGL 3.3 core context can be made.
bool CanMakeOpenGl33() {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create()) {
        return false;
    }
    const auto [major, minor] = context.format().version();
    return major > 3 || (major == 3 && minor >= 3);
}

}  // namespace

CquovelDlg::CquovelDlg(MainWindowOptions options)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint),
      options_(std::move(options)),
      settings_(options_.startFolder),
      ops_(GetEngineOps()),
      jobs_(*this, options_.jobProgressSeen) {
    if (!options_.probe3d) {
        options_.probe3d = CanMakeOpenGl33;
    }
    if (options_.executablePath.empty()) {
        options_.executablePath = QCoreApplication::applicationFilePath().toStdString();
    }
    Initialise();
}

void CquovelDlg::ResetView() {
    ops_.ResetView(&ctx_);
    ops_.Repaint(&ctx_);
}

void CquovelDlg::OnMapReady() {
    state_.mapCheckActive = true;
    raise();
    events_.SendTrackToMap();
    ui_.mapWrap->SetPlayStatus(ctx_.PlayState == MovieState::kPlaying  ? 0
                               : ctx_.PlayState == MovieState::kPaused ? 1
                                                                       : 2);
    layout_.ApplyMapOrLogo();
    update();
    if (maintenance_.checker->started()) {
        return;
    }
    QPointer<CquovelDlg> self(this);
    maintenance_.checker->Start(
        settings_.ReadSetting("UPDATE", "SERVER"),
        QString::fromStdString(ui_.files->GetFirmwareVersion()),
        [self](const QString& message) {
            // The window is made on the window thread.
            QMetaObject::invokeMethod(
                qApp,
                [self, message] {
                    if (self) {
                        self->ShowUpdate(message);
                    }
                },
                Qt::QueuedConnection);
        },
        options_.updateTimeoutMs);
}

void CquovelDlg::ShowUpdate(const QString& message) {
    if (!state_.initialised) {
        return;
    }
    auto open = options_.openLink ? options_.openLink
                                  : [](const QUrl& url) { QDesktopServices::openUrl(url); };
    maintenance_.updateWindow = new CUpdateDialog(message, open);
    maintenance_.updateWindow->show();
}

CquovelDlg::~CquovelDlg() {
    if (ctx_.Ready) {
        ShutDown();
    }
}

void CquovelDlg::Initialise() {
    // 1, 2: the icon; display power has no portable notice here: a change of the application's
    // state repaints the video instead (TIMER_DISPLAY_ON).
    setWindowIcon(QIcon(CResourceImage::Pixmap(128)));
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) {
            displayOnTimer_.start();
        }
    });
    displayOnTimer_.setSingleShot(true);
    displayOnTimer_.setInterval(100);
    connect(&displayOnTimer_, &QTimer::timeout, this, [this] {
        update();
        ui_.movie->RefreshPicture();
    });
    // 3, 4: the locks are members; the language and speed unit the settings file names (else
    // the desktop's); the fonts are made for this display when drawn (the tooltips' when the
    // buttons are).
    ApplyDisplayChoices(settings_);
    // 5: title and rectangle.
    setWindowTitle(QStringLiteral("Tavrilo"));
    setFixedSize(kMainWindowSize);
    state_.windowPosition = pos();
    // 6, 7: skin images load on first use; the children.
    CreateChildren();
    // 8: the settings file with its defaults on a first start.
    settings_.WriteFirstStartDefaults();
    // 9: the engine, with the video view as its window.
    ops_.Init(&ctx_, ui_.movie);
    ctx_.MakePlayer = MakeFfmpegPlayer;
    ctx_.PlayingKeptBytes = settings_.ReadKeptFrameBytes().value_or(0);
    ctx_.ReportError = [this](const std::string& text) {
        ShowError(QString::fromStdString(text), QStringLiteral("ERROR"));
    };
    ctx_.Ready = 1;
    ctx_.MovieLoaded = 0;
    // 10: hardware decoding exactly when "on".
    ops_.SetHardwareDecode(&ctx_, settings_.ReadHardwareDecode() ? 1 : 0);
    // 12: the volume.
    state_.volume = settings_.ReadVolume();
    // 14, 15: the logo instead of the map, layout 0.
    ui_.map->hide();
    ui_.logo->RequestShow(true, true);
    layout_.SetLayout(0);
    // 16: the volume reaches the engine, the slider and the file.
    ApplyVolume(state_.volume);
    // 18: the job progress bar, hidden, 0..100.
    ui_.progress->SetRange(0, 100);
    ui_.progress->hide();
    // 19: the zoom and the projection.
    layout_.ResetZoom();
    ops_.SetViewType(&ctx_, state_.projection);
    // 21: the source given on the command line, else the last one.
    if (!options_.source.empty()) {
        ui_.files->LoadSource(options_.source, options_.sourceKind);
    } else {
        ui_.files->RestoreSource();
    }
    state_.csvAvailable =
        ui_.files->sourceKind() == SourceKind::kCard && !ui_.files->GetAllRecordings().empty();
    flow_.ListChosenFolder();
    layout_.UpdateButtons();
    // 22: the idle timer. Qt does its idle work itself; the timer only flushes deferred events.
    idleTimer_.setInterval(1000);
    connect(&idleTimer_, &QTimer::timeout, this, [this] {
        QCoreApplication::sendPostedEvents();
        // The map comes and goes with the connection, also while nothing plays.
        layout_.RefreshMapOrLogo();
    });
    idleTimer_.start();
    refresh_.positionTimer_.setInterval(50);
    connect(&refresh_.positionTimer_, &QTimer::timeout, this,
            [this] { refresh_.OnPositionTick(); });
    for (auto [timer, ms] :
         {std::pair{&flow_.settleTimer_, 500}, std::pair{&flow_.timeoutTimer_, 30000},
          std::pair{&flow_.afterOpenTimer_, 100}}) {
        timer->setSingleShot(true);
        timer->setInterval(ms);
    }
    // The settle is waited out exactly: a coarse timer may end it 25 ms late.
    flow_.settleTimer_.setTimerType(Qt::PreciseTimer);
    connect(&flow_.settleTimer_, &QTimer::timeout, this, [this] { flow_.OnSettleTimer(); });
    connect(&flow_.timeoutTimer_, &QTimer::timeout, this, [this] { flow_.OnSelectTimeout(); });
    connect(&flow_.afterOpenTimer_, &QTimer::timeout, this, [this] { flow_.OnAfterOpen(); });
    // The keyboard starts on the list of recordings: Up and Down move through it, and the
    // player's keys act from there as from anywhere in the window.
    ui_.files->list()->setFocus(Qt::OtherFocusReason);
    // 23: done; the rest follows the first turn of the event loop.
    state_.initialised = true;
    PostAppMessage(this, UWM_INIT_DONE);
}

void CquovelDlg::CreateChildren() {
    if (!options_.drives) {
        options_.drives = std::make_shared<SystemDrives>();
    }
    ui_.files = new CFilerContainerDlg(ctx_, settings_, *options_.drives, flow_, this, this);
    ui_.files->setObjectName(QStringLiteral("file manager"));
    ui_.mapFrame = new CMovieDialog(this);
    ui_.mapFrame->hide();
    ui_.logo = new CLogoDlg(this);
    ui_.movie = new CMovieStatic(ctx_, input_, moment_);
    ui_.videoContainer = QWidget::createWindowContainer(ui_.movie, this);
    // A click on the picture leaves the keyboard where it was: the video's native window
    // never takes the focus (the player's keys reach the window either way, PlayerKeys).
    ui_.videoContainer->setFocusPolicy(Qt::NoFocus);
    const MapOptions map = options_.map ? *options_.map : ReadMapOptions(settings_);
    ui_.mapWrap = std::make_unique<CGoogleMapDlgWrap>(this, this, map);
    ui_.map = ui_.mapWrap->widget();
    ui_.map->setObjectName(QStringLiteral("map"));
    ui_.graph = new CGSensorDlg(this);
    ui_.graph->setObjectName(QStringLiteral("G-sensor graph"));
    ui_.info = new CInfoDlg(this);
    ui_.info->setObjectName(QStringLiteral("information panel"));
    ui_.pad = new CControllerDlg(
        *ui_.movie, [this] { return ui_.movie->height(); }, [this] { ResetView(); }, this);
    ui_.pad->setObjectName(QStringLiteral("direction pad"));
    ui_.seek = new CSkinSliderCtrl(38100, this);
    ui_.seek->SetImages(kSeekSliderImages);
    ui_.volumeSlider = new CSkinSliderCtrl(38101, this);
    ui_.volumeSlider->SetImages(kVolumeSliderImages);
    ui_.volumeSlider->SetRange(0, 65535);
    maintenance_.settingsWindow = new CSettingDlg(this);
    maintenance_.settingsWindow->ShowChoices(ReadUiLanguage(settings_),
                                             ReadSpeedUnitChoice(settings_));
    maintenance_.checker = std::make_unique<UpdateChecker>();
    ui_.progress = new CSkinProgressBarCtrl(this);
    // Drawn by the window itself (a native bar would break the map view's composition): while
    // it shows, the video gives way to it (ShowJobProgress).
    CreateButtons();
    new PlayerKeys(*this, kPlayerKeys, [this](int key) { commands_.OnPlayerKey(key); });
}

void CquovelDlg::CreateButtons() {
    for (int slot = 0; slot < kButtonCount; ++slot) {
        auto* b = new CSkinButton(QSize(32, 32), kCommandBar + slot, this);
        b->SetImageStrip(kBar[static_cast<size_t>(slot)].image);
        connect(b, &QAbstractButton::clicked, this,
                [this, slot] { OnCommand(kCommandBar + slot); });
        ui_.bar[static_cast<size_t>(slot)] = b;
    }
    struct Caption {
        CSkinButton** button;
        QSize size;
        int id, image;
    };
    for (const Caption& c : {Caption{&ui_.closeButton, {46, 18}, kCommandClose, 155},
                             Caption{&ui_.sizeButton, {26, 18}, kCommandSize, 157},
                             Caption{&ui_.minimiseButton, {26, 18}, kCommandMinimise, 156}}) {
        *c.button = new CSkinButton(c.size, c.id, this);
        (*c.button)->SetImageStrip(c.image);
        const int id = c.id;
        connect(*c.button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    Retranslate();
}

void CquovelDlg::Retranslate() {
    QToolTip::setFont(UiFonts::ForDevice(*this).f9);
    ctx_.CodecMissingText = GetUiText(114);
    for (int slot = 0; slot < kButtonCount; ++slot) {
        ui_.bar[static_cast<size_t>(slot)]->setToolTip(
            UiText(kBar[static_cast<size_t>(slot)].tooltip));
    }
    ui_.closeButton->setToolTip(UiText(0));       // "閉じる"
    ui_.minimiseButton->setToolTip(UiText(137));  // "最小化"
    layout_.UpdateTooltips();
    commands_.SetPlayButton(ctx_.PlayState == MovieState::kPlaying);
    ui_.mapWrap->Retranslate();
    update();
}

void CquovelDlg::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        Retranslate();
    }
    QDialog::changeEvent(e);
}

void CquovelDlg::OnInitDone() {
    // The detached-map frame starts at the right of the video area.
    const QPoint topRight = mapToGlobal(QPoint(728, 26));
    ui_.mapFrame->SetRemembered(QRect(topRight, QSize(390, 429)));
    state_.threeD = options_.probe3d();
    if (!state_.threeD) {
        state_.projection = 2;
        ops_.SetViewType(&ctx_, 2);
        const MessageText t = TextOf(Message::kNo3d);
        ShowError(t.text, t.caption);
    }
    layout_.UpdateButtons();
}

void CquovelDlg::ShowError(const QString& text, const QString& caption) {
    if (options_.showError) {
        options_.showError(text, caption);
        return;
    }
    QMessageBox::critical(this, caption, text);
}

void CquovelDlg::ApplyVolume(uint16_t volume) {
    state_.volume = volume;
    ops_.SetVolume(&ctx_, volume);
    ui_.volumeSlider->SetPos(volume);
    settings_.WriteVolume(volume);
}

void CquovelDlg::ShutDown() {
    state_.initialised = false;
    ui_.movie->StopTimers();
    ops_.CommitDrag(&ctx_);
    idleTimer_.stop();
    if (ctx_.PlayState == MovieState::kPlaying) {
        ops_.Pause(&ctx_);
    }
    ops_.Stop(&ctx_);
    maintenance_.checker->Stop();
    if (maintenance_.updateWindow) {
        maintenance_.updateWindow->close();
    }
    flow_.settleTimer_.stop();
    flow_.timeoutTimer_.stop();
    flow_.Advance({OpeningEvent::kSourceLost});  // nothing opens any more
    flow_.CloseRecording();
    jobs_.runner_.Stop();
    ctx_.Ready = 0;
    ops_.Shutdown(&ctx_);
}

void CquovelDlg::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QPixmap& background = CResourceImage::Pixmap(129);
    if (!background.isNull()) {
        p.drawPixmap(rect(), background);
    }
    if (state_.fullScreen) {
        p.fillRect(rect(), Qt::black);
    } else {
        p.setFont(UiFonts::ForDevice(*this).f10);
        p.setPen(Qt::white);
        p.drawText(QRect(QPoint(10, 4), QPoint(400, 30)), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Tavrilo"));
        const LayoutRects r = ComputeLayout(state_.layout, state_.wide && state_.projection == 4);
        if (!r.barTop.isEmpty()) {
            p.fillRect(r.barTop, Qt::black);
            p.fillRect(r.barBottom, Qt::black);
        }
        ui_.info->DrawSpeakerPicture(p, rect());
        if (state_.layout == 2) {
            ui_.info->DrawBottomStrip(p, rect());
        }
    }
    // A paint of the window over the video refreshes it too, once the paint is over (the
    // paint itself only draws). Paints elsewhere (the seek bar and the panels follow the
    // position many times a second) leave it alone: the presenter draws every frame anyway.
    if (ui_.movie != nullptr && ctx_.Ready && !videoRefreshQueued_ &&
        e->region().intersects(ui_.videoContainer->geometry())) {
        videoRefreshQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { RefreshVideoAfterPaint(); }, Qt::QueuedConnection);
    }
}

void CquovelDlg::RefreshVideoAfterPaint() {
    videoRefreshQueued_ = false;
    if (ui_.movie == nullptr || !ctx_.Ready) {
        return;
    }
    // At the slow rates the frame is repainted paused.
    const bool slow =
        ctx_.PlayState == MovieState::kPlaying && (ctx_.RateCode == -2 || ctx_.RateCode == -4);
    if (slow) {
        ops_.Pause(&ctx_);
    }
    ui_.movie->RefreshPicture();
    if (slow) {
        ops_.Play(&ctx_);
    }
}

void CquovelDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && e->position().y() < 26) {
        titleDrag_.moving = true;
        titleDrag_.grabOffset = e->position().toPoint();
    }
    QDialog::mousePressEvent(e);
}

void CquovelDlg::mouseMoveEvent(QMouseEvent* e) {
    if (titleDrag_.moving && !state_.fullScreen && !flow_.busy()) {
        move(e->globalPosition().toPoint() - titleDrag_.grabOffset);
        state_.windowPosition = pos();
        if (!ui_.mapFrame->shownOnce()) {
            ui_.mapFrame->SetRemembered(QRect(mapToGlobal(QPoint(728, 26)), QSize(390, 429)));
        }
    }
    QDialog::mouseMoveEvent(e);
}

void CquovelDlg::mouseReleaseEvent(QMouseEvent* e) {
    titleDrag_.moving = false;
    QDialog::mouseReleaseEvent(e);
}

void CquovelDlg::mouseDoubleClickEvent(QMouseEvent* e) {
    if (state_.fullScreen) {
        layout_.LeaveFullScreen();
    }
    QDialog::mouseDoubleClickEvent(e);
}

void CquovelDlg::moveEvent(QMoveEvent* e) {
    // Every layout change comes back to where the window was last put.
    if (!state_.fullScreen) {
        state_.windowPosition = pos();
    }
    QDialog::moveEvent(e);
}

void CquovelDlg::closeEvent(QCloseEvent* e) {
    // The system's close command does what the close button does.
    if (ctx_.Ready) {
        ShutDown();
    }
    e->accept();
    QDialog::done(0);
}

void CquovelDlg::contextMenuEvent(QContextMenuEvent* e) {
    // Outside full screen only in layout 0 with the panorama, inside the video area widened by
    // the map's width; in full screen always.
    const QRect area = QRect(6, 26, 722, 406).adjusted(0, 0, 386, 0);
    if (state_.fullScreen ||
        (state_.layout == 0 && state_.projection == 4 && area.contains(e->pos()))) {
        input_.OnViewContextMenu(e->globalPos());
    }
}

}  // namespace tavrilo
