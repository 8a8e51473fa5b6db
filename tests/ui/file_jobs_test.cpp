// The file jobs from the window's buttons on generated cards: what they write, what they ask,
// and the recording taken up again when they are done.

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "files/c_file_select_dlg.h"
#include "files/file_selection.h"
#include "tests/ui/main_window_fixture.h"
#include "widgets/c_skin_list_ctrl.h"
#include "widgets/c_skin_progress_bar_ctrl.h"

namespace tavrilo {
namespace {

using namespace windowtest;

// Reads the whole file in binary mode, so the text is compared byte for byte with no newline
// translation; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lists only the entries directly inside the folder, not those of its subfolders, in the order the
// directory iterator gives them. The callers only use it where exactly one file is expected, so
// that order never matters.
std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        files.push_back(e.path());
    }
    return files;
}

using FileJobs = MainWindow;

TEST_F(FileJobs, TheCsvOfACardWithADamagedRecordingNamesItInTheMessage) {
    const fs::path out = folder / "csv";
    fs::create_directories(out);
    // One folder of three recordings. The folder picker is replaced so the export never opens a
    // dialog, and every request for a folder gets the test's csv folder.
    MakeOnCard("--size 64 --seconds 2 --folders 1 --per-folder 3", [&](MainWindowOptions& o) {
        o.pickFolder = [&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(out.string());
        };
    });
    // The rows are read only after loading is complete, so that the second row exists.
    ASSERT_TRUE(WaitLoaded());
    // The second recording's movie header is damaged (its type overwritten): the file is still
    // listed, but there is nothing in it to summarise.
    const RecordingEntry damaged = window->ui().files->rows()[1];
    {
        // The file is opened for both reading and writing, so the write below overwrites four
        // bytes in place and does not truncate the file.
        std::fstream f(damaged.Path, std::ios::in | std::ios::out | std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), {});
        // find returns the first occurrence. The assertion below makes sure the generated
        // recording contains the tag at all before its bytes are changed.
        const size_t at = bytes.find("moov");
        ASSERT_NE(at, std::string::npos);
        f.seekp(static_cast<std::streamoff>(at));
        f.write("mooX", 4);
    }
    // Each message box the window opens is answered with OK, and its text is recorded in
    // answers.texts.
    MessageAnswers answers({kMsgOk});
    // The button at index 15 starts the CSV export in these tests.
    QTest::mouseClick(window->ui().barButton(15), Qt::LeftButton);
    // The wait needs both conditions: the job has ended and its closing message has been shown.
    // Either one alone can come first.
    ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
    // The fixed text is followed by the damaged recording's name alone, because there is only one
    // such recording.
    EXPECT_EQ(answers.texts[0],
              QStringLiteral("完了しました。\n読み込めない録画（ファイル名のみ出力）: ") +
                  QString::fromStdString(damaged.Name));
    const std::vector<fs::path> written = FilesIn(out);
    ASSERT_EQ(written.size(), 1u);
    const std::string text = ReadAll(written[0]);
    // Every recording has its line; the damaged one its name alone.
    EXPECT_NE(text.find(damaged.Name + ",-,-,-,-,-,-,-,fps,0MB"), std::string::npos) << text;
    // Three recordings produce four newline characters, which is one line more than there are
    // recordings.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST_F(FileJobs, TheCsvButtonWritesWhatTheCliWritesAndAsksBeforeOverwriting) {
    const fs::path out = folder / "csv", cli = folder / "cli";
    fs::create_directories(out);
    fs::create_directories(cli);
    QString prompt;
    // Two folders of three recordings each. The picker also records the title it was asked with,
    // so the prompt can be checked later.
    MakeOnCard("--size 128 --seconds 2 --folders 2 --per-folder 3", [&](MainWindowOptions& o) {
        o.pickFolder = [&](QWidget*, const QString& title, const QString&) {
            prompt = title;
            return QString::fromStdString(out.string());
        };
    });
    ASSERT_TRUE(WaitLoaded());
    CSkinButton* csv = window->ui().barButton(15);
    ASSERT_TRUE(csv->isEnabled());  // a card with recordings
    {
        MessageAnswers answers({kMsgOk});
        QTest::mouseClick(csv, Qt::LeftButton);
        // This is checked right after the click. A short job may already have ended and shown its
        // message, so either state is accepted.
        EXPECT_TRUE(window->jobs().running() || !answers.texts.empty());
        ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
        EXPECT_EQ(answers.texts[0], QStringLiteral("完了しました。"));
    }
    EXPECT_EQ(prompt, QStringLiteral("出力先フォルダーを選択してください。"));
    // The chosen folder is saved under the FOLDERPATH section as CSV_FOLDER.
    EXPECT_EQ(window->settings().ReadSetting("FOLDERPATH", "CSV_FOLDER"), out.string());
    const std::vector<fs::path> written = FilesIn(out);
    ASSERT_EQ(written.size(), 1u);  // the file alone: nothing temporary is left
    // The command-line tool exports the same card into a separate folder. It names its file the
    // same way, so the two outputs can be compared byte for byte.
    const auto r =
        RunCommand(std::string(TAVRILO_CLI) + " csv " + Quote(folder / "card") + " " + Quote(cli));
    ASSERT_EQ(r.status, 0) << r.output;
    const fs::path expected = cli / written[0].filename();
    ASSERT_TRUE(fs::exists(expected)) << r.output;
    EXPECT_EQ(ReadAll(written[0]), ReadAll(expected));
    // The recording is taken up again, the controls with it.
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(window->ui().barButton(2)->isEnabled());
    EXPECT_FALSE(window->ui().progress->isVisible());

    // A second export into the same folder asks; declining writes nothing.
    const auto before = fs::last_write_time(written[0]);
    {
        // This time the question is answered with Cancel.
        MessageAnswers answers({kMsgCancel});
        QTest::mouseClick(csv, Qt::LeftButton);
        // The count is checked without any waiting: the overwrite question is asked during the
        // click, before any job starts.
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_EQ(answers.texts[0], QStringLiteral("同名のファイルが存在します。続行しますか？"));
    }
    EXPECT_FALSE(window->jobs().running());
    EXPECT_EQ(fs::last_write_time(written[0]), before);
    // errors is the fixture's record of problems reported during the test; it must still be empty.
    EXPECT_TRUE(errors.empty());
}

// Rows of the given sizes, named R0, R1, ...
RecordingList Rows(const std::vector<uint64_t>& sizes) {
    RecordingList list;
    for (size_t i = 0; i < sizes.size(); ++i) {
        RecordingEntry e;
        // Each name ends in .MP4, so join mode, which lists only MP4 files, shows every row.
        // ListIndex is the row's position in the list.
        e.Name = "R" + std::to_string(i);
        e.Path = "/card/" + e.Name + ".MP4";
        e.ListIndex = static_cast<int32_t>(i);
        e.FileSize = sizes[i];
        list.push_back(e);
    }
    return list;
}

std::vector<int> CheckedRows(const CFileSelectDlg& d) {
    std::vector<int> rows;
    for (int i = 0; i < d.list()->count(); ++i) {
        // A row counts as checked when its state image is 3. The tests compare the returned row
        // numbers with the rows they expect to be checked.
        if (CSkinListCtrl::StateImage(d.list()->item(i)) == 3) {
            rows.push_back(i);
        }
    }
    return rows;
}

TEST(FileSelection, TheRulesOfTheListAndTheTotal) {
    // Join mode keeps one run: rows 2 and 6 give 2 to 6; unchecking 4 leaves 2 and 3.
    std::vector<bool> c(10, false);
    c[2] = true;
    // The caller sets the flag first and then passes the row and its new value. With a single
    // checked row there is nothing to fill in.
    KeepRunContiguous(c, 2, true);
    c[6] = true;
    // Checking row 6 while only row 2 is checked fills in rows 3 to 5.
    KeepRunContiguous(c, 6, true);
    EXPECT_EQ(c, (std::vector<bool>{0, 0, 1, 1, 1, 1, 1, 0, 0, 0}));
    c[4] = false;
    // Unchecking row 4 inside the run also clears every row after it, which leaves rows 2 and 3.
    KeepRunContiguous(c, 4, false);
    EXPECT_EQ(c, (std::vector<bool>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0}));
    // Checking before the run fills up to it; unchecking its first row leaves the rest.
    c[0] = true;
    KeepRunContiguous(c, 0, true);
    EXPECT_EQ(c, (std::vector<bool>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    c[0] = false;
    KeepRunContiguous(c, 0, false);
    EXPECT_EQ(c, (std::vector<bool>{0, 1, 1, 1, 0, 0, 0, 0, 0, 0}));

    const uint64_t mb = 1048576;
    const RecordingList three = Rows({400 * mb, 400 * mb, 400 * mb});
    // Three rows of 400 MB give 1200 MB, which is over the 1024 MB limit, so sizeOver is set.
    SelectionTotal t = TotalOf(three, {true, true, true}, SelectMode::kJoin);
    EXPECT_EQ(MegabytesText(t.bytes), "1200 MB");
    EXPECT_TRUE(t.sizeOver);
    t = TotalOf(Rows({512 * mb, 512 * mb}), {true, true}, SelectMode::kJoin);
    EXPECT_FALSE(t.sizeOver);  // exactly 1024 MB is allowed
    EXPECT_TRUE(t.okEnabled);
    // A join needs at least two rows, so one checked row leaves OK disabled. A deletion is allowed
    // with one row, but not with none.
    EXPECT_FALSE(TotalOf(three, {true, false, false}, SelectMode::kJoin).okEnabled);
    EXPECT_TRUE(TotalOf(three, {true, false, false}, SelectMode::kDelete).okEnabled);
    EXPECT_FALSE(TotalOf(three, {false, false, false}, SelectMode::kDelete).okEnabled);
    // 100 checked rows are too many and 99 are not, so the limit sits between them.
    EXPECT_TRUE(TotalOf(Rows(std::vector<uint64_t>(100, 1)), std::vector<bool>(100, true),
                        SelectMode::kJoin)
                    .tooMany);
    EXPECT_FALSE(
        TotalOf(Rows(std::vector<uint64_t>(99, 1)), std::vector<bool>(99, true), SelectMode::kJoin)
            .tooMany);
    // Megabytes are rounded down: 1048575 bytes is just under 1 MB and shows as 0, and 1572864
    // bytes is 1.5 MB and shows as 1.
    EXPECT_EQ(MegabytesText(1048575), "0 MB");
    EXPECT_EQ(MegabytesText(1572864), "1 MB");

    bool complete = true;
    // 1600 rows are cut to the first 1500, and complete reports that the list was cut.
    EXPECT_EQ(CapSelection(Rows(std::vector<uint64_t>(1600, 1)), &complete).size(), 1500u);
    EXPECT_FALSE(complete);
    // Join lists MP4 files only; show-all is the delete mode's.
    RecordingList mixed = Rows({1, 2, 3});
    mixed[1].Path = "/card/R1.AVI";
    // In join mode the AVI row is dropped, leaving 2 of the 3 rows, even when show-all is
    // requested (third call).
    EXPECT_EQ(DisplayList(mixed, {}, false, SelectMode::kJoin).size(), 2u);
    // Only in delete mode does show-all switch to the full list, which here holds one row.
    EXPECT_EQ(DisplayList(mixed, Rows({1}), true, SelectMode::kDelete).size(), 1u);
    EXPECT_EQ(DisplayList(mixed, Rows({1}), true, SelectMode::kJoin).size(), 2u);
}

TEST_F(FileJobs, TheSelectionDialogInBothModes) {
    Make();
    const uint64_t mb = 1048576;
    {
        CFileSelectDlg join(SelectMode::kJoin, window.get());
        // Three rows of 400 MB followed by seven rows of 10 bytes. Row 8 is marked as already
        // joined, so it should be highlighted.
        RecordingList rows = Rows({400 * mb, 400 * mb, 400 * mb, 10, 10, 10, 10, 10, 10, 10});
        rows[8].Joined = 1;
        join.SetShownList(rows);
        EXPECT_EQ(join.windowTitle(), QStringLiteral("動画連結"));
        EXPECT_EQ(join.okButton()->text(), QStringLiteral("次へ"));
        // Before show() the dialog is not visible, so this holds whatever the switch's own state
        // is.
        EXPECT_FALSE(join.showAllSwitch()->isVisible() && join.isVisible());
        join.show();
        EXPECT_FALSE(join.showAllSwitch()->isVisible());
        EXPECT_EQ(join.list()->item(8)->background().color(), QColor(255, 255, 0));
        // Clicking row 0 and then row 2 checks row 1 too, because join mode keeps a single run of
        // checked rows.
        join.ClickRow(0);
        EXPECT_FALSE(join.okButton()->isEnabled());  // join needs two
        join.ClickRow(2);
        EXPECT_EQ(CheckedRows(join), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(join.totalLabel()->text(), QStringLiteral("1200 MB"));
        // The total is shown in red once it is over the join limit.
        EXPECT_TRUE(join.totalLabel()->styleSheet().contains(QStringLiteral("255, 0, 0")));
        Shot("file-select-join");
        // Screenshots are saved only when TAVRILO_SHOTS names a folder.
        if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
            join.grab().save(QString::fromStdString(std::string(dir) + "/file-select-join.png"));
        }
        {
            MessageAnswers answers({kMsgOk});
            // OK with 1200 MB checked is refused with a single message, and the dialog stays open
            // for another choice.
            QTest::mouseClick(join.okButton(), Qt::LeftButton);
            ASSERT_EQ(answers.texts.size(), 1u);
            EXPECT_EQ(answers.texts[0], QStringLiteral("サイズオーバーです。"));
        }
        EXPECT_TRUE(join.isVisible());  // it stays open
        join.ClickRow(1);               // inside the run: 1 and 2 go, 0 stays
        EXPECT_EQ(CheckedRows(join), (std::vector<int>{0}));
    }
    {
        CFileSelectDlg remove(SelectMode::kDelete, window.get());
        // The dialog shows two rows at first. The full list of four is given separately, and
        // SetFullList returns true for it.
        remove.SetShownList(Rows({mb, 2 * mb}));
        EXPECT_TRUE(remove.SetFullList(Rows({mb, 2 * mb, 3 * mb, 1048575})));
        remove.show();
        EXPECT_EQ(remove.windowTitle(), QStringLiteral("削除"));
        EXPECT_EQ(remove.list()->count(), 2);
        // Nothing is checked yet, so OK is disabled even in delete mode.
        EXPECT_FALSE(remove.okButton()->isEnabled());
        QTest::mouseClick(remove.showAllSwitch(), Qt::LeftButton);
        ASSERT_EQ(remove.list()->count(), 4);
        QTest::mouseClick(remove.selectAllSwitch(), Qt::LeftButton);
        EXPECT_EQ(CheckedRows(remove), (std::vector<int>{0, 1, 2, 3}));
        // The sum is 1 + 2 + 3 MB plus 1048575 bytes, which is 7340031 bytes or about 6.99 MB.
        // Rounded down, that is "6 MB".
        EXPECT_EQ(remove.totalLabel()->text(), QStringLiteral("6 MB"));
        if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
            remove.grab().save(
                QString::fromStdString(std::string(dir) + "/file-select-delete.png"));
        }
        // A click on a row's box unchecks it.
        const QRect box = remove.list()->visualItemRect(remove.list()->item(3));
        // The click lands in the centre of row 3's rectangle, in viewport coordinates.
        QTest::mouseClick(remove.list()->viewport(), Qt::LeftButton, {}, box.center());
        EXPECT_EQ(CheckedRows(remove), (std::vector<int>{0, 1, 2}));
        QTest::mouseClick(remove.okButton(), Qt::LeftButton);
        // The result holds only the checked rows, in list order, so its third entry is R2.
        ASSERT_EQ(remove.result().size(), 3u);
        EXPECT_EQ(remove.result()[2].Name, "R2");
    }
    {
        CFileSelectDlg many(SelectMode::kDelete, window.get());
        MessageAnswers answers({kMsgOk});
        // Cutting the list down is announced while the list is being set, before the dialog is
        // shown, and only the first 1500 rows are added.
        many.SetShownList(Rows(std::vector<uint64_t>(1600, 1)));
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_EQ(answers.texts[0],
                  QStringLiteral("表示数が1500を超えています。1500項目表示します。"));
        EXPECT_EQ(many.list()->count(), 1500);
    }
}

TEST_F(FileJobs, DeletingThePlayingRecordingClosesItAndPutsItInTheTrash) {
    // XDG_DATA_HOME is pointed into the test folder, so a move to the trash ends up under
    // xdg/Trash/files, following the freedesktop trash layout.
    const fs::path xdg = folder / "xdg";
    fs::create_directories(xdg);
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(xdg.string()));
    MakeOnCard("--size 128 --seconds 4 --folders 1 --per-folder 3");
    ASSERT_TRUE(WaitLoaded());
    const RecordingList before = window->ui().files->rows();
    ASSERT_EQ(before.size(), 3u);
    // Space starts playback. The playing recording must be the first row, because that is the one
    // deleted below.
    PressKey(Qt::Key_Space);
    ASSERT_EQ(window->engine().PlayState, MovieState::kPlaying);
    const std::string playing = window->engine().Track.Path;
    ASSERT_EQ(playing, before[0].Path);
    bool closedFirst = false;
    {
        // The dialog is answered as soon as it opens: row 0 is checked and OK is clicked.
        SelectionAnswer select([&](CFileSelectDlg& d) {
            d.ClickRow(0);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        MessageAnswers answers({kMsgOk});
        // The button at index 13 starts the deletion in these tests.
        QTest::mouseClick(window->ui().barButton(13), Qt::LeftButton);
        // This is sampled right after the click. The playing recording must already be closed, or
        // the job must still be running, so the file is not deleted while it is open.
        closedFirst = window->engine().PlayState == MovieState::kClosed || window->jobs().running();
        ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
        EXPECT_EQ(answers.texts[0], QStringLiteral("完了しました。"));
    }
    EXPECT_TRUE(closedFirst);
    EXPECT_FALSE(fs::exists(playing));
    const std::vector<fs::path> trashed = Tree(xdg / "Trash" / "files");
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_EQ(trashed[0].filename(), fs::path(playing).filename());
    // The source is listed again without it, and its first recording is opened.
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(window->ui().files->rows().size(), 2u);
    EXPECT_EQ(window->engine().Track.Path, before[1].Path);
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(FileJobs, AFailedDeletionStopsTheRestAndSaysSo) {
    std::vector<std::string> trashed;
    std::string refuse;
    std::atomic<bool> looked{false};
    MakeOnCard("--size 128 --seconds 2 --folders 1 --per-folder 3", [&](MainWindowOptions& o) {
        // The trash hook blocks the job until the test has finished looking at the window. It
        // refuses one chosen path by returning false, and deletes every other path for real.
        o.moveToTrash = [&](const std::string& path) {
            test::WaitUntil([&] { return looked.load(); });  // the window is looked at first
            if (path == refuse) {
                return false;
            }
            trashed.push_back(path);
            return fs::remove(path);
        };
    });
    ASSERT_TRUE(WaitLoaded());
    const RecordingList rows = window->ui().files->rows();
    ASSERT_EQ(rows.size(), 3u);
    // The second row is the one that will be refused. It is set after loading, because the paths
    // are known only then.
    refuse = rows[1].Path;
    {
        SelectionAnswer select([&](CFileSelectDlg& d) {
            QTest::mouseClick(d.selectAllSwitch(), Qt::LeftButton);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        MessageAnswers answers({kMsgOk});
        QTest::mouseClick(window->ui().barButton(13), Qt::LeftButton);
        // While the job runs, the progress bar is shown, and the play button and the file list are
        // disabled.
        EXPECT_TRUE(window->jobs().running());
        EXPECT_TRUE(window->ui().progress->isVisible());
        EXPECT_FALSE(window->ui().barButton(2)->isEnabled());
        EXPECT_FALSE(window->ui().files->list()->isEnabled());
        Shot("job-in-progress");
        // This releases the trash hook so the job can continue.
        looked = true;
        ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_EQ(answers.texts[0], QStringLiteral("動画ファイルの削除に失敗しました。"));
    }
    // From the last to the first: the third went, the second could not, the first stays.
    EXPECT_EQ(trashed, (std::vector<std::string>{rows[2].Path}));
    EXPECT_TRUE(fs::exists(rows[1].Path));
    EXPECT_TRUE(fs::exists(rows[0].Path));
    ASSERT_TRUE(WaitLoaded());
    // The list is read again, and only the deleted third recording is missing.
    EXPECT_EQ(window->ui().files->rows().size(), 2u);
}

TEST_F(FileJobs, AJoinPlaysAsOneRecordingAndIsHighlightedNextTime) {
    const fs::path out = folder / "joined";
    fs::create_directories(out);
    // free is read by the free-space hook each time it is called, so changing it between the two
    // joins changes what the window sees.
    uint64_t free = UINT64_MAX;
    MakeOnCard("--size 128 --seconds 2 --folders 1 --per-folder 3", [&](MainWindowOptions& o) {
        // The proposed save name must end in _A.MP4. The answer is always trip.mp4 in the test's
        // joined folder.
        o.pickSaveFile = [&](QWidget*, const QString& proposed) {
            EXPECT_TRUE(proposed.endsWith(QStringLiteral("_A.MP4"))) << proposed.toStdString();
            return QString::fromStdString((out / "trip.mp4").string());
        };
        o.freeSpace = [&](const std::string&) { return free; };
    });
    ASSERT_TRUE(WaitLoaded());
    const RecordingList rows = window->ui().files->rows();
    ASSERT_EQ(rows.size(), 3u);
    // This builds a dialog answer that checks which rows are highlighted, then checks rows 0 and 2
    // (row 1 is filled in) and clicks OK. Each answer is kept in a local variable for as long as
    // the click that uses it.
    auto joinAll = [&](const std::vector<int>& expectedHighlight) {
        return SelectionAnswer([expectedHighlight](CFileSelectDlg& d) {
            std::vector<int> highlighted;
            for (int i = 0; i < d.list()->count(); ++i) {
                if (d.list()->item(i)->background().color() == QColor(255, 255, 0)) {
                    highlighted.push_back(i);
                }
            }
            EXPECT_EQ(highlighted, expectedHighlight);
            d.ClickRow(0);
            d.ClickRow(2);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
    };
    // Too little room: refused before anything is written.
    free = 1000;
    {
        SelectionAnswer select = joinAll({});
        MessageAnswers answers({kMsgOk});
        QTest::mouseClick(window->ui().barButton(7), Qt::LeftButton);
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_EQ(answers.texts[0], QStringLiteral("動画の連結に失敗しました。"));
        EXPECT_FALSE(window->jobs().running());
    }
    EXPECT_TRUE(Tree(out).empty());
    // With room: one file of the three, whose track holds the whole drive.
    free = UINT64_MAX;
    {
        SelectionAnswer select = joinAll({});
        MessageAnswers answers({kMsgOk});
        QTest::mouseClick(window->ui().barButton(7), Qt::LeftButton);
        ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
        EXPECT_EQ(answers.texts[0], QStringLiteral("完了しました。"));
    }
    ASSERT_EQ(Tree(out), (std::vector<fs::path>{out / "trip.mp4"}));
    // The chosen folder is saved under FOLDERPATH as CONNECT_FOLDER.
    EXPECT_EQ(window->settings().ReadSetting("FOLDERPATH", "CONNECT_FOLDER"), out.string());
    ASSERT_TRUE(WaitLoaded());
    // The next join shows the three highlighted.
    {
        // On the third click all three rows must be highlighted as joined. reject() closes the
        // dialog without starting a join.
        SelectionAnswer select([](CFileSelectDlg& d) {
            int highlighted = 0;
            for (int i = 0; i < d.list()->count(); ++i) {
                highlighted += d.list()->item(i)->background().color() == QColor(255, 255, 0);
            }
            EXPECT_EQ(highlighted, 3);
            d.reject();
        });
        QTest::mouseClick(window->ui().barButton(7), Qt::LeftButton);
        // done confirms that the dialog was actually opened and answered.
        EXPECT_TRUE(select.done);
    }
    // The joined file plays in the viewer as one recording of the three's length.
    ASSERT_NE(window->flow().recording(), nullptr);
    // This is the size of the current recording's g, taken before the joined file is opened.
    const auto single = static_cast<int64_t>(window->flow().recording()->g.size());
    ASSERT_TRUE(window->flow().OpenRecording((out / "trip.mp4").string()));
    ASSERT_TRUE(WaitLoaded());
    EngineContext& ctx = window->engine();
    // Three recordings of 2 seconds give 3 × 2 × 30.3 = 181.8 frames, with a tolerance of 6.
    EXPECT_NEAR(static_cast<double>(GetEngineOps().GetFrameCount(&ctx)), 3 * 2 * 30.3, 6);
    EXPECT_EQ(static_cast<int64_t>(window->flow().recording()->g.size()), 3 * single);
}

}  // namespace
}  // namespace tavrilo
