/*
 * Implements the presenter's pull throttle. The decoder thread's Deliver waits under mutex_ on
 * sampleFree_ for one of the pool's samples. It then draws the frame at once through RunOnThread,
 * or queues it for the scheduler, which later calls PresentFrame and SampleReleased.
 * SampleReleased returns the sample, wakes the waiters and checks for a requested stream end.
 * token_ is the generation: Flush and Shutdown raise it, so frames already queued are skipped as
 * stale. Each state change notifies sampleFree_, so a waiting Deliver checks its condition again.
 */
#include "video/present/frame_presenter.h"

#include <QOpenGLContext>
#include <QWindow>

namespace tavrilo {

FramePresenter::FramePresenter() = default;

FramePresenter::~FramePresenter() {
    Shutdown();
}

void FramePresenter::BeginInitialize(PresentationClock* clock, QWindow* window) {
    clock_ = clock;
    window_ = window;
    // The pool is refilled with samples 0 to kSamples-1 on each initialization, so a new opening
    // starts with both free.
    pool_.Empty();
    std::deque<int> samples;
    for (int i = 0; i < kSamples; ++i) {
        samples.push_back(i);
    }
    pool_.Fill(samples);
    auto made = std::make_shared<std::promise<bool>>();
    initialized_ = made->get_future();
    // When the thread cannot start, the promise is set at once, so EndInitialize returns false
    // without blocking.
    if (scheduler_.StartThread(clock) != 0) {
        made->set_value(false);
        return;
    }
    engine_.PrepareFor(scheduler_.thread());
    scheduler_.PostToThread([this, window, made] {
        const bool ok = engine_.Initialize();
        if (ok) {
            engine_.SetWindow(window);
        }
        made->set_value(ok);
    });
    state_ = kStopped;
}

bool FramePresenter::EndInitialize() {
    return initialized_.valid() && initialized_.get();
}

void FramePresenter::Shutdown() {
    // A second Shutdown, as from the destructor after Close, does nothing. A presenter never
    // initialized starts in kShutDown with no thread and returns here as well.
    if (state_ == kShutDown && scheduler_.thread() == nullptr) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        state_ = kShutDown;
        ++token_;
    }
    // A Deliver waiting here sees kShutDown, leaves without a sample and returns false.
    sampleFree_.notify_all();
    // The context goes with the thread it lives on.
    scheduler_.RunOnThread([this] { engine_.Release(); });
    scheduler_.StopThread();
}

void FramePresenter::SetMediaType(int width, int height, int rateNum, int rateDen) {
    scheduler_.SetFrameDuration(rateNum, rateDen);
    lastFrameTime_ = -1;  // a new stream: nothing of it shown yet
    // The drawing resources are made while the first frame is decoded.
    scheduler_.PostToThread([this, width, height] { engine_.SetVideoSize(width, height); });
}

void FramePresenter::SetTarget(int width, int height) {
    scheduler_.RunOnThread([&] { engine_.SetTargetSize(width, height); });
}

void FramePresenter::SetDestination(const QRect& rect) {
    scheduler_.RunOnThread([&] { engine_.SetDestination(rect); });
}

bool FramePresenter::Deliver(const VideoFrame& frame, const std::atomic<bool>& abort, bool* held) {
    std::optional<int> slot;
    int token;
    bool presentNow;
    bool stepTarget = false;
    {
        std::unique_lock lock(mutex_);
        // While not started only one frame is taken (the preroll); after it, the decoder
        // waits for a start. And never more than the two samples in flight.
        sampleFree_.wait(lock, [&] {
            // A frame is dropped when the wait ends with no slot: on abort or shutdown, or, with
            // `held` given, on a held preroll.
            if (abort || state_ == kShutDown) {
                return true;
            }
            if (hold_) {
                return false;
            }
            if (state_ != kStarted && prerolled_ && steps_ == 0) {
                if (held != nullptr) {
                    *held = true;
                    return true;
                }
                resting_ = true;
                return false;
            }
            pool_.TakeSample(&slot);
            return slot.has_value();
        });
        resting_ = false;
        if (!slot) {
            return false;
        }
        token = token_;
        presentNow = state_ != kStarted || clock_ == nullptr || clock_->rate() == 0;
        // Step(3) sets steps_ to 3. The first two frames decrement it to 2 and 1 and are given
        // back undrawn. The third reaches 0 and is drawn as the step target.
        if (state_ != kStarted && prerolled_ && steps_ > 0) {
            if (--steps_ > 0) {
                // Stepping over this frame: decoded, not drawn.
                pool_.GiveBack(*slot);
                return true;
            }
            stepTarget = true;
        }
        // Every frame taken sets this, so a second frame delivered while not started waits, unless
        // a step is asked for.
        prerolled_ = true;
    }
    PresenterSample sample{frame, token};
    // Frames shown at once are drawn on the scheduler thread too: the context lives there.
    if (presentNow) {
        scheduler_.RunOnThread([&] { PresentFrame(sample, 0); });
        if (stepTarget && clock_ != nullptr) {
            clock_->SetTime(sample.frame.time100ns);  // the standing clock follows the step
        }
        // A frame drawn at once gives its sample back immediately; a queued one keeps it until the
        // scheduler releases it.
        SampleReleased(sample);
        return true;
    }
    scheduler_.QueueFrame(std::move(sample), false);
    return true;
}

int FramePresenter::PresentFrame(const PresenterSample& sample, int64_t time) {
    if (sample.token != token_.load()) {
        return 0;  // stale: flushed while waiting
    }
    // A frame is counted late only when the clock is more than a quarter frame past its time.
    // Frames drawn at once pass time 0 and are never counted.
    if (time != 0 && clock_ != nullptr && clock_->Time() - time > scheduler_.quarterFrame()) {
        ++late_;
    }
    engine_.PresentFrame(sample.frame.owner ? &sample.frame : nullptr);
    // The count last: whoever sees it move reads this frame's index and time.
    lastIndex_ = sample.frame.index;
    lastFrameTime_ = sample.frame.time100ns;
    lastTime_ = std::chrono::steady_clock::now().time_since_epoch().count();
    ++presented_;
    return 0;
}

void FramePresenter::SampleReleased(const PresenterSample&) {
    {
        std::lock_guard lock(mutex_);
        // Samples of an older generation go back too: the pool always has its two.
        pool_.GiveBack(0);
    }
    sampleFree_.notify_all();
    CheckStreamEnd();
}

void FramePresenter::HoldFramesForTesting(bool hold) {
    {
        std::lock_guard lock(mutex_);
        hold_ = hold;
    }
    sampleFree_.notify_all();
}

bool FramePresenter::HoldsNextFrame() {
    std::lock_guard lock(mutex_);
    return state_ != kStarted && state_ != kShutDown && prerolled_ && steps_ == 0 && !hold_;
}

void FramePresenter::Step(int frames) {
    // Steps add up: Step(2) called twice asks for 4 frames. A count of zero or less, or a call
    // while started or shut down, is ignored.
    if (frames <= 0 || state_ == kStarted || state_ == kShutDown) {
        return;
    }
    steps_ += frames;
    sampleFree_.notify_all();
}

void FramePresenter::ClockStarted() {
    {
        std::lock_guard lock(mutex_);
        state_ = kStarted;
    }
    sampleFree_.notify_all();
}

void FramePresenter::ClockPaused() {
    {
        std::lock_guard lock(mutex_);
        state_ = kPaused;
    }
    sampleFree_.notify_all();  // a decoder waiting to deliver may look ahead instead
}

int64_t FramePresenter::SettlePaused() {
    scheduler_.RunOnThread([this] {
        int wait;
        // Only the queue's due frames are drawn; the wait it reports is not used.
        scheduler_.ServeQueue(&wait);
    });
    return lastFrameTime_.load();
}

void FramePresenter::ClockStopped() {
    state_ = kStopped;
    Flush();
}

void FramePresenter::SetRate(float rate) {
    scheduler_.SetRate(rate);
}

void FramePresenter::Flush() {
    {
        std::lock_guard lock(mutex_);
        ++token_;
        // The next frame is taken as a new preroll, and any end callback still pending is dropped,
        // not run.
        prerolled_ = false;
        steps_ = 0;
        endRequested_ = false;
        ended_ = nullptr;
    }
    scheduler_.Flush();
    sampleFree_.notify_all();
}

void FramePresenter::Repaint() {
    // Before the first frame there is nothing to draw again.
    if (!prerolled_) {
        return;
    }
    ++repaints_;
    scheduler_.RunOnThread([&] { engine_.PresentFrame(nullptr); });
}

void FramePresenter::EndOfStream(std::function<void()> ended) {
    {
        std::lock_guard lock(mutex_);
        endRequested_ = true;
        ended_ = std::move(ended);
    }
    CheckStreamEnd();
}

void FramePresenter::CheckStreamEnd() {
    std::function<void()> ended;
    {
        std::lock_guard lock(mutex_);
        // The callback runs only once the end was requested and no sample is out. That happens in
        // EndOfStream, or later in the SampleReleased of the last queued frame. It runs outside
        // the lock, once, because the request is cleared and the function moved out.
        if (!endRequested_ || pool_.HasPending()) {
            return;
        }
        endRequested_ = false;
        ended = std::move(ended_);
    }
    if (ended) {
        ended();
    }
}

QImage FramePresenter::GrabImage(int width, int height) {
    QImage picture;
    scheduler_.RunOnThread([&] { picture = engine_.GrabImage(); });
    // A null grab, or one already at the size asked for, is returned as it is. A 1920x1080 grab
    // asked for at 960x540 is smoothly scaled, ignoring aspect.
    if (picture.isNull() || (picture.width() == width && picture.height() == height)) {
        return picture;
    }
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int FramePresenter::WithModel(const std::function<int(CSphereModel&)>& op) {
    int result = 0;
    // 0 is also the result when the operation could not run on the scheduler thread.
    if (!scheduler_.RunOnThread([&] { result = op(engine_.model()); })) {
        return 0;
    }
    return result;
}

}  // namespace tavrilo
