// Sources and the file manager panel on generated cards: drives, the source dialog and its
// settings, opening each kind of source, the filters, the firmware version, and the same lists
// as the command-line scan.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/engine.h"
#include "files/c_filer_container_dlg.h"
#include "files/c_source_open_dlg.h"
#include "files/file_manager_rules.h"
#include "recordings/names.h"
#include "recordings/recorder_signature.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/widgets/skin_support.h"
#include "widgets/c_skin_button.h"

namespace tavrilo {
namespace {

namespace fs = std::filesystem;
using test::Quote;
using test::RunCommand;

class FakeDrives : public DriveSource {
  public:
    std::vector<Volume> volumes;
    std::vector<Volume> Volumes() const override { return volumes; }
};

fs::path Temp(const std::string& name) {
    const fs::path p =
        fs::temp_directory_path() / ("tavrilo-files-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::string FileText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Drives, RemovableOnesWithoutDriveAAndTheLastProposed) {
    FakeDrives d;
    d.volumes = {{"A:\\", true}, {"C:\\", false}, {"E:\\", true}, {"F:\\", true}};
    std::vector<std::string> roots;
    EXPECT_EQ(EnumRemovableDrives(d, &roots), 1);
    EXPECT_EQ(roots, (std::vector<std::string>{"E:\\", "F:\\"}));
    d.volumes = {{"/", false}};
    EXPECT_EQ(EnumRemovableDrives(d, &roots), -1);
    EXPECT_TRUE(roots.empty());
    // A trailing separator is dropped, except when the path is the root alone: "/" stays "/".
    EXPECT_EQ(SourcePathToOpen("D:\\"), "D:");
    EXPECT_EQ(SourcePathToOpen("/media/card/"), "/media/card");
    EXPECT_EQ(SourcePathToOpen("/"), "/");
}

TEST(FileManagerRules, FiltersRowsAndFirmware) {
    // The flags are indexed by filter button, so this array switches off only the button at index
    // 3.
    std::array<int32_t, kFilterButtons> flags{1, 1, 1, 0, 1};  // button 3 ("駐車") off
    // Names ending in P and T fall under button 3 and are hidden, while S is kept.
    EXPECT_FALSE(PassesFilters("001_000000_P.MP4", flags));
    EXPECT_FALSE(PassesFilters("001_000000_T.MP4", flags));
    EXPECT_TRUE(PassesFilters("001_000000_S.MP4", flags));
    EXPECT_TRUE(PassesFilters("001_000000_O.MP4", flags));  // no button for kind 5
    // With the second argument false, kind 1 gets a pale yellow fill and kind 3 plain white.
    EXPECT_EQ(RowFill(1, false), QColor(255, 255, 204));
    EXPECT_EQ(RowFill(3, false), QColor(255, 255, 255));
    // The true fills match each unselected channel times 0.7 with the fraction dropped: 255 gives
    // 178.5, kept as 178, and 204 gives 142.8, kept as 142. Kind 0 gives the same grey as white.
    EXPECT_EQ(RowFill(1, true), QColor(178, 178, 142));
    EXPECT_EQ(RowFill(0, true), QColor(178, 178, 178));
    CameraInfo c;
    // The version is read from the digits of Tag after its first character and the digits of Tag2,
    // with leading zeros dropped. A non-digit among them, such as '?' below, gives no version at
    // all.
    c.Tag = {'x', '1', '0', '2'};
    c.Tag2 = {'0', '5'};
    EXPECT_EQ(FirmwareVersionText(c), "1.2.5");
    c.Tag[2] = '?';
    EXPECT_FALSE(FirmwareVersionText(c).has_value());
    // The newest folder holds no recording name any more: no version.
    const fs::path card = Temp("firmware");
    fs::create_directories(card / "20260601_001");
    std::ofstream(card / "20260601_001" / "notes.txt") << "x";
    RecordingEntry gone;
    gone.Path = (card / "20260601_001" / "001_100000_A.MP4").string();
    gone.Name = "001_100000_A.MP4";
    // The entry's file was never written; the folder holds only notes.txt, so an empty name is
    // returned.
    EXPECT_EQ(FirmwareRecordingOf({gone}), "");
    fs::remove_all(card);
}

class SourceDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = Temp("dialog");
        settings = std::make_unique<Settings>(folder.string());
        drives.volumes = {{"A:\\", true}, {"E:\\", true}, {"F:\\", true}};
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
    std::unique_ptr<Settings> settings;
    FakeDrives drives;
};

TEST_F(SourceDialog, DrivesRowsAndTheStoredChoice) {
    settings->WriteSetting("SOURCE", "SELECT", "FILE");
    // SELECT=FILE picks kind 3, whose row is index 2. Rows 0 to 2 are kinds 1 to 3.
    CSourceOpenDlg dialog(*settings, drives, nullptr);
    EXPECT_EQ(dialog.drives()->count(), 2);
    EXPECT_EQ(dialog.drives()->currentText(), QStringLiteral("F:\\"));
    EXPECT_EQ(dialog.kind(), 3);
    EXPECT_TRUE(dialog.row(2)->isChecked());
    EXPECT_FALSE(dialog.row(0)->isChecked());
    // OK stays disabled until the file field has text.
    EXPECT_FALSE(dialog.okButton()->isEnabled());  // no file stored
    dialog.fileEdit()->setText("/x/001_000000_A.MP4");
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.size(), QSize(540, 250));
    EXPECT_EQ(dialog.okButton()->geometry(), QRect(410, 200, 100, 26));
}

// The folder browser is injected as a callback, and an empty QString from it stands for a cancel.
TEST_F(SourceDialog, ACancelledFolderBrowserChangesNothing) {
    settings->WriteSetting("SOURCE", "FOLDER", "/kept");
    CSourceOpenDlg dialog(*settings, drives, nullptr,
                          [](QWidget*, const QString&, const QString&) { return QString(); });
    // The card row is chosen first, so a kind that stays 1 shows the cancel did not move the
    // choice to the folder row.
    dialog.ChooseRow(0);
    QTest::mouseClick(dialog.folderBrowse(), Qt::LeftButton);
    EXPECT_EQ(dialog.folderEdit()->text(), QStringLiteral("/kept"));
    EXPECT_EQ(dialog.kind(), 1);
    // A folder the browser returns goes in and chooses the folder row.
    const QString chosen = QString::fromStdString(folder.string());
    // The second dialog's browser checks that it is started at the stored folder and returns the
    // test's own folder.
    CSourceOpenDlg picking(*settings, drives, nullptr,
                           [chosen](QWidget*, const QString&, const QString& start) {
                               EXPECT_EQ(start, QStringLiteral("/kept"));  // starts where it was
                               return chosen;
                           });
    QTest::mouseClick(picking.folderBrowse(), Qt::LeftButton);
    EXPECT_EQ(picking.folderEdit()->text(), chosen);
    EXPECT_EQ(picking.kind(), 2);
}

// The file must hold exactly these two keys in this order, with CRLF line ends. No FOLDER or FILE
// key is written for a card choice.
TEST_F(SourceDialog, ConfirmingTheCardRowWritesOnlySelectAndSd) {
    CSourceOpenDlg dialog(*settings, drives, nullptr);
    dialog.ChooseRow(0);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenText(), "F:\\");
    EXPECT_EQ(FileText(folder / "Default_Folder.ini"), "[SOURCE]\r\nSELECT=SD\r\nSD=F:\\\r\n");
}

// A host that remembers what the panel told it and lists a chosen folder and selects its first
// row, as the main window does; it counts the notices that reach it while it is inside one.
class Host : public FileManagerHost {
  public:
    // This must be set before any notice arrives; SetUp assigns it right after building the panel.
    CFilerContainerDlg* panel = nullptr;
    // reentered counts notices that arrive while another notice is still being handled.
    int folders = 0, rows = 0, reentered = 0;
    void OnFolderSelected(QTreeWidgetItem* item) override {
        const Inside inside(*this);
        ++folders;
        // ListFolder and SelectRow run from inside this notice. Selecting row 0 must not call
        // OnRecordingSelected before this method returns, or reentered rises.
        panel->ListFolder(item);
        panel->SelectRow(0);
    }
    void OnRecordingSelected(int row) override {
        const Inside inside(*this);
        ++rows;
        lastRow = row;
    }
    void OnListFiltered(int keptRow) override {
        const Inside inside(*this);
        kept.push_back(keptRow);
    }
    std::vector<int> kept;  // what each filter change said of the chosen recording
    int lastRow = -1;

  private:
    struct Inside {
        // The post-increment compares the depth before entering, so the outermost notice adds 0
        // and any nested one adds 1.
        explicit Inside(Host& h) : host(h) { host.reentered += host.depth++ > 0; }
        ~Inside() { --host.depth; }
        Host& host;
    };
    int depth = 0;
};

// The order of the list is kept, so comparing against the scan also checks the order.
std::vector<std::string> Paths(const RecordingList& list) {
    std::vector<std::string> out;
    for (const RecordingEntry& e : list) {
        out.push_back(e.Path);
    }
    return out;
}

// Runs the command-line tool named by TAVRILO_CLI with stderr thrown away, so only the JSON
// reaches the parser. It returns each path of "recordings" in the order the scan gives.
std::vector<std::string> CliScan(const fs::path& source) {
    const auto r = RunCommand(std::string(TAVRILO_CLI) + " scan " + Quote(source) + " 2>/dev/null");
    EXPECT_EQ(r.status, 0) << r.output;
    const nlohmann::json scan = nlohmann::json::parse(r.output);
    std::vector<std::string> out;
    for (const auto& e : scan["recordings"]) {
        out.push_back(e["path"].get<std::string>());
    }
    return out;
}

// The generated card, two date folders of eight recordings each, is shared by the whole suite.
// Settings, the engine context and the panel are new for each test.
class FilePanel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        card_ = new fs::path(Temp("card"));
        // The card is written into a "card" folder below the suite's temp directory, and Card()
        // returns that folder.
        const auto r = RunCommand(std::string(TAVRILO_GEN) + " card " + Quote(*card_ / "card") +
                                  " --size 64 --seconds 1 --folders 2 --per-folder 8");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    static void TearDownTestSuite() {
        fs::remove_all(*card_);
        delete card_;
    }
    void SetUp() override {
        folder = Temp("panel");
        settings = std::make_unique<Settings>(folder.string());
        // The engine is started before the panel is built on it. Ready is set by hand.
        GetEngineOps().Init(&ctx, nullptr);
        ctx.Ready = 1;
        panel = std::make_unique<CFilerContainerDlg>(ctx, *settings, drives, host, &host_window,
                                                     nullptr);
        host.panel = panel.get();
        panel->resize(386, 229);
    }
    void TearDown() override {
        // The panel is destroyed before the engine shuts down, the reverse of SetUp.
        panel.reset();
        GetEngineOps().Shutdown(&ctx);
        fs::remove_all(folder);
    }
    static fs::path Card() { return *card_ / "card"; }

    static fs::path* card_;
    fs::path folder;
    std::unique_ptr<Settings> settings;
    FakeDrives drives;
    Host host;
    test::RecordingParent host_window;
    EngineContext ctx;
    std::unique_ptr<CFilerContainerDlg> panel;
};
fs::path* FilePanel::card_ = nullptr;

TEST_F(FilePanel, ListsWhatTheScanListsForACardAFolderAndAFile) {
    // A card source lists its date folders as top-level items, and the first one is opened.
    panel->LoadSource(Card().string(), SourceKind::kCard);
    ASSERT_EQ(panel->tree()->topLevelItemCount(), 2);
    EXPECT_EQ(panel->tree()->topLevelItem(0)->text(0).toStdString(), "20260601_001");
    EXPECT_EQ(panel->watchedPath(), Card().string());
    EXPECT_EQ(Paths(panel->GetAllRecordings()), CliScan(Card()));
    // The first date folder is chosen and listed as the scan lists that folder.
    const fs::path first = Card() / "20260601_001";
    EXPECT_EQ(Paths(panel->listed()), CliScan(first));
    EXPECT_EQ(panel->pathEdit()->text().toStdString(), first.string());
    // The count reads as the number of listed rows followed by 個.
    EXPECT_EQ(panel->CountText().toStdString(), std::to_string(panel->rows().size()) + "個");
    // Choosing the other folder in the tree lists it. The notice comes once the choice's own
    // handling is over, and the host's selection of the first row comes after its own return.
    panel->tree()->setCurrentItem(panel->tree()->topLevelItem(1));
    EXPECT_EQ(host.folders, 0);
    EXPECT_TRUE(test::WaitUntil([&] {
        // Events are pumped inside the wait so the queued folder notice, and then the host's row
        // selection, can run.
        QCoreApplication::processEvents();
        return host.rows == 1;
    }));
    EXPECT_EQ(host.folders, 1);
    EXPECT_EQ(host.lastRow, 0);
    EXPECT_EQ(host.reentered, 0);
    EXPECT_EQ(Paths(panel->listed()), CliScan(Card() / "20260601_002"));
    // One file.
    const std::string file = CliScan(first).front();
    panel->LoadSource(file, SourceKind::kFile);
    EXPECT_EQ(Paths(panel->rows()), (std::vector<std::string>{file}));
    EXPECT_EQ(panel->watchedPath(), file);
    // The list shows the name without its .MP4 extension.
    EXPECT_EQ(panel->list()->topLevelItem(0)->text(0).toStdString() + ".MP4",
              fs::path(file).filename().string());
}

TEST_F(FilePanel, AFolderSourceIsOneItemNamedAfterIt) {
    // The stored folder ends in a slash. The single tree item is still named after its last
    // component, and the watched path is its parent.
    settings->WriteSetting("SOURCE", "FOLDER", Card().string() + "/");
    ASSERT_TRUE(panel->RestoreSource());
    EXPECT_EQ(panel->sourceKind(), SourceKind::kFolder);
    ASSERT_EQ(panel->tree()->topLevelItemCount(), 1);
    EXPECT_EQ(panel->tree()->topLevelItem(0)->text(0).toStdString(), "card");
    EXPECT_EQ(panel->tree()->topLevelItem(0)->childCount(), 2);  // its date folders
    EXPECT_EQ(panel->watchedPath(), Card().parent_path().string());
}

TEST_F(FilePanel, AtStartADriveWithoutMediaIsSkipped) {
    // Both volumes are flagged. The second one, normally the proposed drive as the last one
    // listed, does not exist, so the card is opened instead.
    drives.volumes = {{Card().string(), true}, {(folder / "no-media").string(), true}};
    ASSERT_TRUE(panel->RestoreSource());
    EXPECT_EQ(panel->sourceKind(), SourceKind::kCard);
    EXPECT_EQ(panel->sourcePath(), Card().string());
    EXPECT_EQ(panel->GetFirmwareVersion(), "1.4.5");  // the generator's firmware 10405
    drives.volumes.clear();
    // The tree is cleared and nothing is stored, so restoring has nothing left to open.
    panel->tree()->clear();
    EXPECT_FALSE(panel->RestoreSource());  // nothing stored, no drive: nothing opened
}

TEST_F(FilePanel, APulledCardReachesTheMainWindowOnce) {
    // A private copy of one date folder is used, so that deleting it leaves the shared card
    // intact.
    const fs::path card = folder / "pulled";
    fs::create_directories(card);
    fs::copy(Card() / "20260601_001", card / "20260601_001");
    panel->LoadSource(card.string(), SourceKind::kCard);
    EXPECT_EQ(panel->watchedPath(), card.string());
    fs::remove_all(card);
    EXPECT_TRUE(test::WaitUntil([&] { return !host_window.posted().empty(); }));
    // Exactly one UWM_SOURCE_LOST with both parameters zero is posted, and the watch is then
    // dropped.
    EXPECT_EQ(host_window.posted(), (std::vector<test::Posted>{{UWM_SOURCE_LOST, 0, 0}}));
    EXPECT_EQ(panel->watchedPath(), "");
}

TEST_F(FilePanel, FilterThreeOffHidesKindsThreeAndSeven) {
    panel->LoadSource(Card().string(), SourceKind::kCard);
    // The whole first folder as the list, to have every kind the card writes.
    const size_t before = panel->rows().size();
    // Kinds 3 and 7 are the ones the filter at button 3 hides; they are counted here to know how
    // many rows should go.
    int parked = 0;
    for (const RecordingEntry& e : panel->rows()) {
        const int kind = GetEventKind(e.Name);
        parked += kind == 3 || kind == 7;
    }
    ASSERT_GT(parked, 0) << "the generated folder holds parking recordings";
    // The list's last row is chosen: the filter keeps it chosen where it stays listed.
    panel->SelectRow(static_cast<int>(before) - 1);
    const RecordingEntry chosen = panel->rows().back();
    // Whether the last row falls under the filter depends on the generated card, so both outcomes
    // are checked below.
    const bool chosenHidden = GetEventKind(chosen.Name) == 3 || GetEventKind(chosen.Name) == 7;
    // The click lands at (6, 10) inside the button. The notice to the host is queued, not sent
    // during the click.
    QTest::mouseClick(panel->filterButton(3), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(host.kept.empty());  // queued behind the click
    QCoreApplication::processEvents();
    ASSERT_EQ(host.kept.size(), 1u);
    EXPECT_EQ(host.reentered, 0);
    if (chosenHidden) {
        // -1 reports that the chosen recording is no longer listed.
        EXPECT_EQ(host.kept[0], -1);
    } else {
        ASSERT_GE(host.kept[0], 0);
        EXPECT_EQ(panel->rows()[static_cast<size_t>(host.kept[0])].Path, chosen.Path);
        // A kept row is the recording's new index in the shorter list, and it stays current there.
        EXPECT_EQ(panel->list()->currentIndex().row(), host.kept[0]);
    }
    EXPECT_FALSE(panel->filterButton(3)->isChecked());
    EXPECT_EQ(panel->rows().size(), before - static_cast<size_t>(parked));
    for (const RecordingEntry& e : panel->rows()) {
        EXPECT_NE(GetEventKind(e.Name), 3);
        EXPECT_NE(GetEventKind(e.Name), 7);
    }
    EXPECT_EQ(panel->CountText().toStdString(), std::to_string(panel->rows().size()) + "個");
    panel->ToggleFilter(3);  // the command from the main window inverts it back
    EXPECT_EQ(panel->rows().size(), before);
}

}  // namespace
}  // namespace tavrilo
