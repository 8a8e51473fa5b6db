#pragma once
// Runs the main window's file jobs (CSV export, delete, join), one at a time, on a thread of
// their own. The job reports through a JobReporter; its progress and its end reach the window
// as posted messages (UWM_JOB_PROGRESS, then UWM_JOB_DONE or UWM_JOB_RELIST), and the window
// then calls Finish on its own thread. Start, Finish and Stop belong to the window thread;
// running() and sourceLost() may be read from any thread.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace tavrilo {

// What a file job reports while it runs on its own thread.
class JobReporter {
  public:
    virtual ~JobReporter() = default;
    virtual void Progress(int64_t done, int64_t total) = 0;
    // Show "完了しました。" when the job ends.
    virtual void AnnounceCompletion() = 0;
    // Show this message (a `Message` of widgets/messages.h) when the job ends.
    virtual void Fail(int message) = 0;
    // A line under "完了しました。": what the job had to leave out.
    virtual void AddNote(const std::string& line) = 0;
    // False once the job should stop after the file it is at (the window closes).
    virtual bool Going() const = 0;
};
// How a job ends: done, or with recordings gone so that the source is listed again.
enum class JobEnd { kDone, kRelist };
using FileJob = std::function<JobEnd(JobReporter&)>;

class FileJobRunner {
  public:
    // `window` receives the posted messages; `progressSeen` sees each progress report on the
    // job's thread (tests pull the card there).
    FileJobRunner(QObject* window, std::function<void(int64_t, int64_t)> progressSeen);
    ~FileJobRunner();
    FileJobRunner(const FileJobRunner&) = delete;
    FileJobRunner& operator=(const FileJobRunner&) = delete;

    bool running() const { return running_; }
    // The source went while the job ran.
    bool sourceLost() const { return sourceLost_; }

    // Starts `job`; false when one runs. `succeeded` runs in Finish after a job that announced
    // its completion, `failed` after one that reported a failure. A job whose source is lost
    // ends with `lostMessage` (a Message; -1 for none) unless it had finished.
    bool Start(FileJob job, std::function<void()> succeeded, std::function<void()> failed,
               int lostMessage);
    // The source went away: the job stops after the file it is at, and its end says so.
    void LoseSource();
    // The completion message is due whatever the job said (a relist ends that way).
    void Announce() { announce_ = true; }

    // What the window shows once the job's thread has ended.
    struct Outcome {
        int failure = -1;  // a Message to show, or -1
        bool announced = false;
        std::string note;  // lines under the completion message
    };
    // Waits for the thread, runs the job's callback and says what to show.
    Outcome Finish();
    // Asks a running job to stop and waits for it; its end notice is no longer wanted.
    void Stop();
    // Asks a running job to stop after the step it is at (the user cancels); its end comes
    // as usual.
    void Cancel() { going_ = false; }

  private:
    class Reporter;

    QObject* window_;
    std::function<void(int64_t, int64_t)> progressSeen_;
    std::atomic<bool> running_{false};
    std::atomic<bool> announce_{false};
    std::atomic<int> failure_{-1};
    std::atomic<bool> going_{true};
    std::atomic<bool> sourceLost_{false};
    std::string note_;  // written by the job's thread, read once it has ended
    std::function<void()> succeeded_;
    std::function<void()> failed_;
    int lostMessage_ = -1;
    std::thread thread_;
};

}  // namespace tavrilo
