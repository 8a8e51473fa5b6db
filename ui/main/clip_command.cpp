// The clip export of the main window: a start and an end marked while viewing (keys I and O,
// the view's menu), shown on the seek bar, and the export of the marked range in the view as
// it is shown, run as a file job: the drawing context goes to the job's thread for the
// export, and back to the window thread at its end.

#include <QThread>
#include <filesystem>
#include <future>

#include "files/c_filer_container_dlg.h"
#include "ui/main/c_quovel_dlg.h"
#include "video/render/clip_export.h"
#include "video/render/clip_overlay.h"
#include "widgets/c_skin_slider_ctrl.h"
#include "widgets/messages.h"

namespace tavrilo {

ClipCommands::ClipCommands(CquovelDlg& window) : w_(window) {}

ClipCommands::~ClipCommands() = default;

void ClipCommands::MarkClip(bool start) {
    if (!w_.flow_.opening_.published() || w_.ctx_.MovieLoaded == 0 || w_.flow_.currentIndex_ < 0) {
        return;
    }
    const int64_t frame = std::max(w_.ops_.GetPosition(&w_.ctx_), 0);
    if (start) {
        marks_.MarkIn(w_.flow_.currentIndex_, frame);
    } else {
        marks_.MarkOut(w_.flow_.currentIndex_, frame);
    }
    RefreshClipBand();
}

void ClipCommands::ForgetClip() {
    marks_.Clear();
    path_.Clear();
}

void ClipCommands::KeepViewTurn(int64_t position) {
    if (!w_.state_.recordPath || w_.state_.projection != VIEW_SPHERE ||
        !w_.flow_.opening_.published()) {
        return;
    }
    // Within the marked part of this recording; a start alone keeps from there on.
    const auto span = marks_.SpanIn(w_.flow_.currentIndex_, w_.ops_.GetFrameCount(&w_.ctx_));
    const bool startOnly =
        marks_.in().set() && !marks_.out().set() && marks_.in().row == w_.flow_.currentIndex_;
    if (!span || position < span->first || (!startOnly && position > span->second)) {
        return;
    }
    path_.Record(w_.flow_.currentIndex_, position, CurrentViewState().sphereOrientation.current);
}

void ClipCommands::RefreshClipBand() {
    const auto span = w_.flow_.opening_.published()
                          ? marks_.SpanIn(w_.flow_.currentIndex_, w_.ops_.GetFrameCount(&w_.ctx_))
                          : std::nullopt;
    w_.ui_.seek->SetMarkedRange(span ? static_cast<int>(span->first) : -1,
                                span ? static_cast<int>(span->second) : -1);
}

void ClipCommands::ExportClipCommand() {
    if (w_.commands_.Ending() || w_.jobs_.runner_.running() || w_.flow_.opening_.busy ||
        !marks_.complete()) {
        return;
    }
    ClipRequest request;
    {
        std::lock_guard lock(w_.flow_.listMutex_);
        const RecordingList& rows = w_.ui_.files->rows();
        if (marks_.out().row >= static_cast<int>(rows.size())) {
            return;
        }
        for (int row = marks_.in().row; row <= marks_.out().row; ++row) {
            request.inputs.push_back(rows[static_cast<size_t>(row)].Path);
        }
    }
    const auto choice =
        w_.options_.pickClipOptions ? w_.options_.pickClipOptions(&w_) : CClipExportDlg(&w_).Ask();
    if (!choice) {
        return;
    }
    const std::filesystem::path first(request.inputs.front());
    const std::filesystem::path remembered = w_.settings_.ReadSetting("FOLDERPATH", "CLIP_FOLDER");
    const QString proposed =
        QString::fromStdString((remembered / (first.stem().string() + "_clip.mp4")).string());
    const QString picked =
        (w_.options_.pickSaveFile ? w_.options_.pickSaveFile : PickMp4SaveFile)(&w_, proposed);
    if (picked.isEmpty()) {
        return;
    }
    request.output = picked.toStdString();
    request.firstFrame = marks_.in().frame;
    request.lastFrame = marks_.out().frame;
    request.width = choice->width;
    request.height = choice->height;
    request.freeSpace = w_.options_.freeSpace;
    if (choice->overlay) {
        request.decorate = OverlayDecorator(request.inputs, w_.flow_.recording_);
    }
    // A kept path of the sphere view is replayed picture by picture; the view the user had
    // comes back after the export.
    const Turn before = CurrentViewState().sphereOrientation.current;
    if (!path_.empty() && w_.state_.projection == VIEW_SPHERE) {
        request.beforeDraw = [path = path_, firstRow = marks_.in().row](CSphereModel& model,
                                                                        size_t k, int64_t frame) {
            if (const auto turn = path.At(firstRow + static_cast<int>(k), frame)) {
                model.SetSphereTurn(*turn);
            }
        };
    }
    // The drawing context is made here, on the window thread, and lent to the job's thread.
    auto engine = std::make_unique<GLPresentEngine>();
    if (!engine->Initialize()) {
        ShowMessage(&w_, Message::kClipFailed);
        return;
    }
    GLPresentEngine* drawing = engine.get();
    drawing->model().SetSphereZoom(w_.state_.zoom.factor);  // the zoom shown; the rest is shared
    auto jobThread = std::make_shared<std::promise<QThread*>>();
    auto lent = std::make_shared<std::promise<void>>();
    std::future<QThread*> jobThreadKnown = jobThread->get_future();
    const std::string folder = std::filesystem::path(request.output).parent_path().string();
    const bool started = w_.jobs_.StartFileJob(
        [request, drawing, jobThread, lent, before](JobReporter& reporter) {
            jobThread->set_value(QThread::currentThread());
            lent->get_future().wait();
            const ClipOutcome out = ExportClip(request, *drawing, [&](int64_t done, int64_t total) {
                reporter.Progress(done, total);
                return reporter.Going();
            });
            if (request.beforeDraw) {
                drawing->model().SetSphereTurn(before);
            }
            drawing->Release();  // the context goes back to the window thread
            if (out.ok) {
                reporter.AnnounceCompletion();
            } else if (!out.cancelled) {
                reporter.AddNote(out.error);
                reporter.Fail(static_cast<int>(Message::kClipFailed));
            }
            return JobEnd::kDone;
        },
        [this, folder] { w_.settings_.WriteSetting("FOLDERPATH", "CLIP_FOLDER", folder); }, {},
        static_cast<int>(Message::kClipFailed));
    if (!started) {
        return;
    }
    drawing->MoveToThread(jobThreadKnown.get());
    lent->set_value();
    engine_ = std::move(engine);  // freed on this thread once the job has ended
}

}  // namespace tavrilo
