// The main window's job runner on its own: what reaches the window, in which order, and what
// the window is told to show when a job ends, fails, is stopped or loses its source.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <vector>

#include "tests/support/wait.h"
#include "ui/main/job_thread.h"
#include "ui/main/window_message_ids.h"
#include "widgets/app_message.h"
#include "widgets/messages.h"

namespace tavrilo {
namespace {

// Stands in for the window: keeps the private messages it receives.
class Inbox : public QObject {
  public:
    // One received message: its identifier and its two parameters, in the order they arrived.
    struct Received {
        uint32_t message;
        intptr_t w, l;
    };
    std::vector<Received> received;
    bool event(QEvent* e) override {
        // Only app messages are recorded and consumed. Every other event goes to QObject's own
        // handling.
        if (const AppMessage* m = AsAppMessage(e)) {
            received.push_back({m->message(), m->wParam, m->lParam});
            return true;
        }
        return QObject::event(e);
    }
    // Delivers what was posted until the job's end notice came.
    bool WaitForEnd() {
        // Posted events are delivered to this object on each poll. The job has ended once the
        // latest message is anything other than a progress report.
        return test::WaitUntil([this] {
            QCoreApplication::sendPostedEvents(this);
            return !received.empty() && received.back().message != UWM_JOB_PROGRESS;
        });
    }
};

TEST(FileJobRunner, ProgressIsPostedInOrderAndTheEndSaysWhatToShow) {
    Inbox inbox;
    std::vector<int64_t> seen;
    // The runner posts its messages to the inbox. The callback is given each done count as it is
    // delivered.
    FileJobRunner runner(&inbox, [&](int64_t done, int64_t) { seen.push_back(done); });
    bool succeeded = false, failed = false;
    // The arguments are the job, the success callback, the failure callback and the message for a
    // lost source. -1 means there is none.
    ASSERT_TRUE(runner.Start(
        [](JobReporter& r) {
            for (int i = 1; i <= 3; ++i) {
                r.Progress(i, 3);
            }
            r.AddNote("a.MP4");
            r.AddNote("b.MP4");
            r.AnnounceCompletion();
            return JobEnd::kDone;
        },
        [&] { succeeded = true; }, [&] { failed = true; }, -1));
    EXPECT_TRUE(runner.running());
    // A second Start while a job runs returns false and does not start anything.
    EXPECT_FALSE(runner.Start([](JobReporter&) { return JobEnd::kDone; }, {}, {}, -1))
        << "one job at a time";
    ASSERT_TRUE(inbox.WaitForEnd());
    // Three progress reports and one end message make four messages.
    ASSERT_EQ(inbox.received.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(inbox.received[static_cast<size_t>(i)].message, UWM_JOB_PROGRESS);
        // wParam carries the done count and lParam carries the total.
        EXPECT_EQ(inbox.received[static_cast<size_t>(i)].w, i + 1);
        EXPECT_EQ(inbox.received[static_cast<size_t>(i)].l, 3);
    }
    EXPECT_EQ(inbox.received[3].message, UWM_JOB_DONE);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));

    // Finish gathers the outcome and clears the running state. The success callback is checked
    // only after it.
    const FileJobRunner::Outcome out = runner.Finish();
    EXPECT_FALSE(runner.running());
    EXPECT_TRUE(out.announced);
    EXPECT_EQ(out.failure, -1);
    // Notes are joined with a newline between them and no newline at the end.
    EXPECT_EQ(out.note, "a.MP4\nb.MP4");
    EXPECT_TRUE(succeeded);
    EXPECT_FALSE(failed);

    // The next job starts clean: no note, no announcement left over, and a relist.
    inbox.received.clear();
    // A job that returns kRelist ends with UWM_JOB_RELIST instead of UWM_JOB_DONE.
    ASSERT_TRUE(runner.Start([](JobReporter&) { return JobEnd::kRelist; }, {}, {}, -1));
    ASSERT_TRUE(inbox.WaitForEnd());
    EXPECT_EQ(inbox.received.back().message, UWM_JOB_RELIST);
    const FileJobRunner::Outcome second = runner.Finish();
    EXPECT_FALSE(second.announced);
    EXPECT_TRUE(second.note.empty());
}

TEST(FileJobRunner, AFailureRunsTheFailedCallbackAndNamesItsMessage) {
    Inbox inbox;
    FileJobRunner runner(&inbox, {});
    bool succeeded = false, failed = false;
    ASSERT_TRUE(runner.Start(
        [](JobReporter& r) {
            // Fail records the message identifier. The job still returns kDone, but the outcome
            // counts as a failure and the failure callback runs.
            r.Fail(static_cast<int>(Message::kJoinFailed));
            return JobEnd::kDone;
        },
        [&] { succeeded = true; }, [&] { failed = true; }, -1));
    ASSERT_TRUE(inbox.WaitForEnd());
    const FileJobRunner::Outcome out = runner.Finish();
    EXPECT_EQ(out.failure, static_cast<int>(Message::kJoinFailed));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(succeeded);
}

TEST(FileJobRunner, ALostSourceStopsTheJobAndEndsWithItsMessageUnlessItFinished) {
    struct Case {
        bool finishes;  // the job announces its completion before it sees the loss
        int expected;
    };
    // kDeleteFailed is passed as the lost-source message, so it is what a loss reports.
    const int lost = static_cast<int>(Message::kDeleteFailed);
    for (const Case& c : {Case{false, lost}, Case{true, -1}}) {
        SCOPED_TRACE(c.finishes ? "finished first" : "stopped by the loss");
        Inbox inbox;
        FileJobRunner runner(&inbox, {});
        std::atomic<bool> started{false};
        std::atomic<bool> sawStop{false};
        ASSERT_TRUE(runner.Start(
            [&](JobReporter& r) {
                started = true;
                // At work until it is told to stop.
                sawStop = test::WaitUntil([&] { return !r.Going(); });
                if (c.finishes) {
                    r.AnnounceCompletion();
                }
                return JobEnd::kDone;
            },
            {}, {}, lost));
        ASSERT_TRUE(test::WaitUntil([&] { return started.load(); }));
        // Called from the test thread while the job is still waiting inside the loop above.
        runner.LoseSource();
        EXPECT_TRUE(runner.sourceLost());
        ASSERT_TRUE(inbox.WaitForEnd());
        EXPECT_TRUE(sawStop.load()) << "the job saw that it should stop";
        const FileJobRunner::Outcome out = runner.Finish();
        // If the job announced completion before it ended, the loss is not reported and failure
        // stays -1.
        EXPECT_EQ(out.failure, c.expected);
        EXPECT_EQ(out.announced, c.finishes);
    }
}

TEST(FileJobRunner, StoppingWaitsForTheJobAndALossWithoutAJobChangesNothing) {
    Inbox inbox;
    FileJobRunner runner(&inbox, {});
    // With no job running, LoseSource leaves sourceLost false.
    runner.LoseSource();
    EXPECT_FALSE(runner.sourceLost()) << "no job runs: nothing was lost to it";
    std::atomic<bool> ended{false};
    ASSERT_TRUE(runner.Start(
        [&](JobReporter& r) {
            test::WaitUntil([&] { return !r.Going(); });
            ended = true;
            return JobEnd::kDone;
        },
        {}, {}, -1));
    // Stop returns only after the job has returned, so ended is already true when it is checked.
    runner.Stop();
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace tavrilo
