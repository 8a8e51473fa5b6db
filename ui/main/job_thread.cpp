/*
 * Runs one file job at a time on a std::thread and carries what it reports back to the window
 * thread. The nested Reporter writes the job's announcement, failure and notes into the runner's
 * fields; progress also goes to the progressSeen_ hook and is posted as UWM_JOB_PROGRESS. Start
 * resets that state and launches the thread, which posts UWM_JOB_RELIST or UWM_JOB_DONE when the
 * job returns. The window then calls Finish, which joins the thread, turns a lost source into the
 * failure message and runs the success or failure callback.
 */
#include "ui/main/job_thread.h"

#include "ui/main/window_message_ids.h"
#include "widgets/app_message.h"

namespace tavrilo {

// Reports from the job's thread: progress is posted to the window, the rest is kept for
// Finish.
class FileJobRunner::Reporter : public JobReporter {
  public:
    explicit Reporter(FileJobRunner& runner) : runner_(runner) {}
    void Progress(int64_t done, int64_t total) override {
        if (runner_.progressSeen_) {
            runner_.progressSeen_(done, total);
        }
        PostAppMessage(runner_.window_, UWM_JOB_PROGRESS, static_cast<intptr_t>(done),
                       static_cast<intptr_t>(total));
    }
    void AnnounceCompletion() override { runner_.announce_ = true; }
    void Fail(int message) override { runner_.failure_ = message; }
    void AddNote(const std::string& line) override {
        // Notes are joined by newlines with none before the first: "a" then "b" gives "a\nb".
        runner_.note_ += (runner_.note_.empty() ? "" : "\n") + line;
    }
    bool Going() const override { return runner_.going_; }

  private:
    FileJobRunner& runner_;
};

FileJobRunner::FileJobRunner(QObject* window, std::function<void(int64_t, int64_t)> progressSeen)
    : window_(window), progressSeen_(std::move(progressSeen)) {}

FileJobRunner::~FileJobRunner() {
    Stop();
}

bool FileJobRunner::Start(FileJob job, std::function<void()> succeeded,
                          std::function<void()> failed, int lostMessage) {
    if (running_) {
        return false;
    }
    // A thread left joinable by an earlier job is joined before thread_ is assigned again, since
    // assigning to a joinable std::thread terminates the program.
    if (thread_.joinable()) {
        thread_.join();
    }
    running_ = true;
    announce_ = false;
    failure_ = -1;
    going_ = true;
    sourceLost_ = false;
    note_.clear();
    succeeded_ = std::move(succeeded);
    failed_ = std::move(failed);
    lostMessage_ = lostMessage;
    // The lambda captures this, so the runner must outlive the thread; the destructor's Stop joins
    // it.
    thread_ = std::thread([this, job = std::move(job)] {
        Reporter reporter(*this);
        const JobEnd end = job(reporter);
        PostAppMessage(window_, end == JobEnd::kRelist ? UWM_JOB_RELIST : UWM_JOB_DONE);
    });
    return true;
}

void FileJobRunner::LoseSource() {
    if (running_) {
        going_ = false;
        sourceLost_ = true;
    }
}

FileJobRunner::Outcome FileJobRunner::Finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
    running_ = false;
    Outcome out;
    out.announced = announce_.exchange(false);
    // The job's thread has ended: its own failure, if any, stands before the loss.
    if (sourceLost_ && !out.announced && lostMessage_ >= 0 && failure_ < 0) {
        failure_ = lostMessage_;
    }
    if (out.announced && succeeded_) {
        succeeded_();
    }
    succeeded_ = nullptr;
    // The failure is read and reset in one step, so a later Finish without a new failure returns
    // -1.
    out.failure = failure_.exchange(-1);
    if (out.failure >= 0 && failed_) {
        failed_();
    }
    failed_ = nullptr;
    out.note = note_;
    return out;
}

void FileJobRunner::Stop() {
    if (thread_.joinable()) {
        going_ = false;  // the job stops after the file it is at
        thread_.join();
    }
}

}  // namespace tavrilo
