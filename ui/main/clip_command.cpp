// The clip export of the main window: a start and an end marked while viewing (keys I and O,
// the view's menu), shown on the seek bar, and the export of the marked range in the view as
// it is shown, run as a file job: the drawing context goes to the job's thread for the
// export, and back to the window thread at its end.

#include <QThread>
#include <filesystem>
#include <future>

#include "ui/main/c_quovel_dlg.h"
#include "video/render/clip_export.h"
#include "video/render/clip_overlay.h"
#include "widgets/c_skin_slider_ctrl.h"
#include "widgets/messages.h"

namespace tavrilo {

void CquovelDlg::MarkClip(bool start) {
    if (!flow_.published() || ctx_.MovieLoaded == 0 || currentIndex_ < 0) {
        return;
    }
    const int64_t frame = std::max(ops_.GetPosition(&ctx_), 0);
    if (start) {
        clipMarks_.MarkIn(currentIndex_, frame);
    } else {
        clipMarks_.MarkOut(currentIndex_, frame);
    }
    RefreshClipBand();
}

void CquovelDlg::ForgetClip() {
    clipMarks_.Clear();
    viewPath_.Clear();
}

void CquovelDlg::KeepViewTurn(int64_t position) {
    if (!state_.recordPath || state_.projection != VIEW_SPHERE || !flow_.published()) {
        return;
    }
    // Within the marked part of this recording; a start alone keeps from there on.
    const auto span = clipMarks_.SpanIn(currentIndex_, ops_.GetFrameCount(&ctx_));
    const bool startOnly =
        clipMarks_.in().set() && !clipMarks_.out().set() && clipMarks_.in().row == currentIndex_;
    if (!span || position < span->first || (!startOnly && position > span->second)) {
        return;
    }
    viewPath_.Record(currentIndex_, position, CurrentViewState().sphereOrientation.current);
}

void CquovelDlg::RefreshClipBand() {
    const auto span = flow_.published()
                          ? clipMarks_.SpanIn(currentIndex_, ops_.GetFrameCount(&ctx_))
                          : std::nullopt;
    seek_->SetMarkedRange(span ? static_cast<int>(span->first) : -1,
                          span ? static_cast<int>(span->second) : -1);
}

void CquovelDlg::ExportClipCommand() {
    if (Ending() || jobs_.running() || flow_.busy || !clipMarks_.complete()) {
        return;
    }
    ClipRequest request;
    {
        std::lock_guard lock(listMutex_);
        const RecordingList& rows = files_->rows();
        if (clipMarks_.out().row >= static_cast<int>(rows.size())) {
            return;
        }
        for (int row = clipMarks_.in().row; row <= clipMarks_.out().row; ++row) {
            request.inputs.push_back(rows[static_cast<size_t>(row)].Path);
        }
    }
    const auto choice =
        options_.pickClipOptions ? options_.pickClipOptions(this) : CClipExportDlg(this).Ask();
    if (!choice) {
        return;
    }
    const std::filesystem::path first(request.inputs.front());
    const std::filesystem::path remembered = settings_.ReadSetting("FOLDERPATH", "CLIP_FOLDER");
    const QString proposed =
        QString::fromStdString((remembered / (first.stem().string() + "_clip.mp4")).string());
    const QString picked =
        (options_.pickSaveFile ? options_.pickSaveFile : PickMp4SaveFile)(this, proposed);
    if (picked.isEmpty()) {
        return;
    }
    request.output = picked.toStdString();
    request.firstFrame = clipMarks_.in().frame;
    request.lastFrame = clipMarks_.out().frame;
    request.width = choice->width;
    request.height = choice->height;
    request.freeSpace = options_.freeSpace;
    if (choice->overlay) {
        request.decorate = OverlayDecorator(request.inputs);
    }
    // A kept path of the sphere view is replayed picture by picture; the view the user had
    // comes back after the export.
    const Turn before = CurrentViewState().sphereOrientation.current;
    if (!viewPath_.empty() && state_.projection == VIEW_SPHERE) {
        request.beforeDraw = [path = viewPath_, firstRow = clipMarks_.in().row](
                                 CSphereModel& model, size_t k, int64_t frame) {
            if (const auto turn = path.At(firstRow + static_cast<int>(k), frame)) {
                model.SetSphereTurn(*turn);
            }
        };
    }
    // The drawing context is made here, on the window thread, and lent to the job's thread.
    auto engine = std::make_unique<GLPresentEngine>();
    if (!engine->Initialize()) {
        ShowMessage(this, Message::kClipFailed);
        return;
    }
    GLPresentEngine* drawing = engine.get();
    drawing->model().SetSphereZoom(state_.zoom.factor);  // the zoom shown; the rest is shared
    auto jobThread = std::make_shared<std::promise<QThread*>>();
    auto lent = std::make_shared<std::promise<void>>();
    std::future<QThread*> jobThreadKnown = jobThread->get_future();
    const std::string folder = std::filesystem::path(request.output).parent_path().string();
    const bool started = StartFileJob(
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
        [this, folder] { settings_.WriteSetting("FOLDERPATH", "CLIP_FOLDER", folder); }, {},
        static_cast<int>(Message::kClipFailed));
    if (!started) {
        return;
    }
    drawing->MoveToThread(jobThreadKnown.get());
    lent->set_value();
    clipEngine_ = std::move(engine);  // freed on this thread once the job has ended
}

}  // namespace tavrilo
