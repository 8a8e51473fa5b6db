#pragma once
// The main window's file jobs: the CSV summary, the deletion and the join (csv_command.cpp,
// delete_join_commands.cpp) and the clip export's job (ClipCommands), each run on the job
// thread (job_thread.h) with the recording back at its start and the controls off until it
// ends; the progress bar and what the window takes up again afterwards.

#include <QRect>
#include <functional>
#include <string>

#include "ui/main/job_thread.h"

namespace tavrilo {

class CquovelDlg;

class FileJobs {
  public:
    FileJobs(CquovelDlg& window, std::function<void(int64_t done, int64_t total)> progressSeen);

    bool running() const { return runner_.running(); }
    // The running job's source was lost (read from any thread).
    bool sourceLost() const { return runner_.sourceLost(); }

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
    // The job's end (UWM_JOB_DONE), and its end after which the source is listed anew
    // (UWM_JOB_RELIST).
    void OnJobDone();
    void OnJobRelist();

    FileJobRunner runner_;
    // What the window keeps while a job runs.
    struct View {
        int resumeRow = -1;  // the recording taken up again when the job ends
        // Where it was, and the frame it goes back to once it is open again (-1: its start).
        std::string resumePath;
        int64_t resumeFrame = -1;
        QRect videoRect;  // the video's place while the bar takes its bottom
    } view_;

  private:
    void ShowJobProgress(bool on);
    void SetJobControlsEnabled(bool on);

    CquovelDlg& w_;
};

}  // namespace tavrilo
