/*
 * The file manager panel. LoadSource resets the panel and, by source kind, roots the tree and
 * points the watcher. For a card or folder it fills the tree and lists the first folder; for a
 * single file it lists that file directly. A card also yields the firmware text from a camera
 * block. ListFolder rebuilds one folder's subtree and listed_, and FillList derives rows_ from
 * listed_ through the filter flags. Selection changes in the tree and list reach the host only
 * through Tell's queued calls, which are checked again against the current item when they arrive.
 * PlaceChildren lays everything out whenever the size, layout, busy state or language changes.
 */
#include "files/c_filer_container_dlg.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <filesystem>

#include "recordings/names.h"
#include "widgets/app_message.h"
#include "widgets/c_resource_image.h"
#include "widgets/c_skin_button.h"
#include "widgets/ui_fonts.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

namespace fs = std::filesystem;

}  // namespace

CFilerContainerDlg::CFilerContainerDlg(EngineContext& ctx, const Settings& settings,
                                       const DriveSource& drives, FileManagerHost& host,
                                       QObject* lostTarget, QWidget* parent)
    : QWidget(parent),
      ctx_(ctx),
      settings_(settings),
      drives_(drives),
      host_(host),
      library_(engine::ContentTestOf(&ctx)),
      watcher_(std::make_unique<CMovieResource>(
          [lostTarget] { PostAppMessage(lostTarget, UWM_SOURCE_LOST); })) {
    pathEdit_ = new QLineEdit(this);
    pathEdit_->setReadOnly(true);
    // Only a click puts the keyboard in the path: activating the window or a move of the
    // focus (an opening disables the tree and the list for a moment) leaves it alone.
    pathEdit_->setFocusPolicy(Qt::ClickFocus);
    tree_ = new CFolderTreeCtrl(this);
    list_ = new CFileListCtrl(this);
    for (int i = 0; i < kFilterButtons; ++i) {
        // Every button starts checked, matching filterFlags_'s all-ones start, so the first list
        // shows every kind.
        auto* b = new CSkinCheckButton(QString(), 38700 + i, this);
        b->setChecked(true);
        // By the time clicked fires the button has already toggled, so ApplyFilter only reads its
        // new state.
        connect(b, &QAbstractButton::clicked, this, [this, i] { ApplyFilter(i); });
        filters_[static_cast<size_t>(i)] = b;
    }
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                if (item == nullptr) {
                    return;
                }
                // A later choice, or a tree built anew meanwhile, makes this one stale.
                Tell([this, item] {
                    if (tree_->currentItem() == item) {
                        host_.OnFolderSelected(item);
                    }
                });
            });
    connect(
        list_, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
            if (item == nullptr) {
                return;
            }
            Tell([this, item] {
                if (list_->currentItem() == item) {
                    // kRecordingRole holds the row's index in rows_, the list it was filled from.
                    host_.OnRecordingSelected(item->data(0, CFileListCtrl::kRecordingRole).toInt());
                }
            });
        });
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // By the column's key in the library's order: the name, or the event kind then the name.
        std::stable_sort(listed_.begin(), listed_.end(),
                         [column](const RecordingEntry& a, const RecordingEntry& b) {
                             if (column == 1 && GetEventKind(a.Name) != GetEventKind(b.Name)) {
                                 return GetEventKind(a.Name) < GetEventKind(b.Name);
                             }
                             return NameLess(a.Name, b.Name);
                         });
        // Signals stay on for SelectRow, so the host is told of the new first row as for a user's
        // choice.
        FillList();
        SelectRow(0);
    });
    Retranslate();
}

CFilerContainerDlg::~CFilerContainerDlg() = default;

void CFilerContainerDlg::Retranslate() {
    setFont(UiFonts::ForDevice(*this).f10);
    // One text slot per filter button, in button order.
    const std::array<int, kFilterButtons> labels = {26, 29, 27, 28, 141};
    for (size_t i = 0; i < labels.size(); ++i) {
        filters_[i]->setText(UiText(labels[i]));
    }
    PlaceChildren();  // the labels' widths
    update();
}

void CFilerContainerDlg::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        Retranslate();
    }
    QWidget::changeEvent(e);
}

void CFilerContainerDlg::Tell(std::function<void()> notice) {
    // Queued on this object, so the notice runs from the event loop after the current handler
    // returns; Qt drops it if the panel is destroyed first.
    QMetaObject::invokeMethod(this, std::move(notice), Qt::QueuedConnection);
}

QString CFilerContainerDlg::CountText() const {
    // Counts rows_, the rows left after filtering, not every recording in the folder.
    return UiText(37).replace(QStringLiteral("%d"), QString::number(rows_.size()));  // "%d個"
}

void CFilerContainerDlg::FillList() {
    // rows_ keeps listed_'s order and leaves out entries that PassesFilters rejects for the
    // current flags.
    rows_.clear();
    for (const RecordingEntry& e : listed_) {
        if (PassesFilters(e.Name, filterFlags_)) {
            rows_.push_back(e);
        }
    }
    // Blocked while the list is cleared and rebuilt, so the refill itself sends the host no
    // selection; callers choose a row afterwards.
    const QSignalBlocker quiet(list_);
    list_->Fill(rows_);
    update();
}

void CFilerContainerDlg::MarkJoined(const std::vector<std::string>& paths, bool joined) {
    // Both lists change, because rows_ holds copies of listed_'s entries and is rebuilt from
    // listed_ by the next FillList.
    for (RecordingList* list : {&listed_, &rows_}) {
        for (RecordingEntry& e : *list) {
            if (std::find(paths.begin(), paths.end(), e.Path) != paths.end()) {
                e.Joined = joined ? 1 : 0;
            }
        }
    }
}

void CFilerContainerDlg::ToggleFilter(int button) {
    CSkinCheckButton* b = filters_[static_cast<size_t>(button)];
    // setChecked does not emit clicked, so the refill is started directly.
    b->setChecked(!b->isChecked());
    ApplyFilter(button);
}

void CFilerContainerDlg::ApplyFilter(int button) {
    filterFlags_[static_cast<size_t>(button)] =
        filters_[static_cast<size_t>(button)]->isChecked() ? 1 : 0;
    // The recording chosen stays chosen, and open, while the filters still list it.
    const QTreeWidgetItem* current = list_->currentItem();
    // Read before FillList replaces rows_, because the stored row index only holds for the old
    // rows.
    const std::string chosen =
        current != nullptr
            ? rows_[static_cast<size_t>(current->data(0, CFileListCtrl::kRecordingRole).toInt())]
                  .Path
            : std::string();
    FillList();
    const auto kept = std::find_if(rows_.begin(), rows_.end(),
                                   [&](const RecordingEntry& e) { return e.Path == chosen; });
    // An empty path means no row was current; it is treated as not kept and falls to the branch
    // below.
    if (!chosen.empty() && kept != rows_.end()) {
        const int row = static_cast<int>(kept - rows_.begin());
        {
            // The kept row is selected without signals, so the host receives OnListFiltered with
            // the new row instead of OnRecordingSelected.
            const QSignalBlocker quiet(list_);
            SelectRow(row);
        }
        Tell([this, row] { host_.OnListFiltered(row); });
        return;
    }
    // The -1 notice is queued first; SelectRow(0) then queues OnRecordingSelected for the first
    // row, so the host hears them in that order. On an empty list only the -1 arrives.
    Tell([this] { host_.OnListFiltered(-1); });
    SelectRow(0);
}

void CFilerContainerDlg::LoadSource(const std::string& pathIn, SourceKind kind) {
    sourcePath_ = pathIn;
    kind_ = kind;
    listed_.clear();
    firmware_.clear();
    // Tree signals stay blocked until this method returns, so neither clearing the tree nor
    // setting its first item sends OnFolderSelected.
    const QSignalBlocker quietTree(tree_);
    tree_->Clear();
    library_.ResetListCounter();
    const std::string path = SourcePathToOpen(pathIn);
    switch (kind) {
        case SourceKind::kCard: {
            treeRoot_ = path;
            watcher_->SetPath(path);
            RecordingList recordings, folders;
            library_.FillSourceTree(*tree_, path, kind, &recordings, &folders);
            firmware_.clear();
            // The firmware text stays empty when no recording is picked from the card's list, the
            // engine is not ready, or no version text is found.
            const std::string file = FirmwareRecordingOf(library_.BuildListForSource(path));
            CameraInfo camera;
            if (!file.empty() && ctx_.Ready &&
                engine::ReadCameraInfo(&ctx_, &camera, file.c_str())) {
                firmware_ = FirmwareVersionText(camera).value_or("");
            }
            break;
        }
        case SourceKind::kFolder: {
            // FolderOf builds paths from this parent folder for folder and file sources.
            treeRoot_ = fs::path(path).parent_path().string();
            watcher_->SetPath(treeRoot_);
            library_.FillSourceTree(*tree_, path, kind, nullptr, nullptr);
            break;
        }
        case SourceKind::kFile:
            treeRoot_ = fs::path(path).parent_path().string();
            // The one file chosen is listed whatever it holds: a recording, a clip of another
            // program, or a file that cannot be played, whose opening then says why.
            if (library_.MakeFileEntry(path, listed_)) {
                watcher_->SetPath(path);
                FillList();
                SelectRow(0);
                pathEdit_->setText(QString::fromStdString(path));
            } else {
                listed_.clear();
                FillList();
            }
            return;
    }
    // With tree signals blocked, the first folder is listed directly instead of through a
    // selection notice.
    if (tree_->topLevelItemCount() > 0) {
        tree_->setCurrentItem(tree_->topLevelItem(0));
        ListFolder(tree_->topLevelItem(0));
    } else {
        FillList();
    }
}

std::string CFilerContainerDlg::FolderOf(QTreeWidgetItem* item) const {
    // Labels are gathered from the leaf to the top and joined in reverse: item "b" under "a" with
    // root "/r" gives "/r/a/b".
    std::vector<std::string> labels;
    for (QTreeWidgetItem* i = item; i != nullptr; i = i->parent()) {
        labels.push_back(i->text(0).toStdString());
    }
    fs::path path = treeRoot_;
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        path /= *it;
    }
    return path.string();
}

int CFilerContainerDlg::ListFolder(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return 0;
    }
    const std::string folder = FolderOf(item);
    pathEdit_->setText(QString::fromStdString(folder));
    int depth = 0;
    // Counts ancestors only: 0 for a top item, 1 for its child.
    for (QTreeWidgetItem* i = item->parent(); i != nullptr; i = i->parent()) {
        ++depth;
    }
    const QSignalBlocker quietTree(tree_);
    // The item's children are deleted and built again from the disk, so choosing the same folder
    // again shows what it holds now.
    qDeleteAll(item->takeChildren());
    library_.ResetListCounter();
    listed_.clear();
    int counter = 0;
    library_.FillFolderTree(*tree_, tree_->HandleOf(item), folder, true, &listed_, nullptr, depth,
                            &counter);
    // Sorted once here; header clicks reorder listed_ after this.
    SortRecordings(listed_);
    for (QTreeWidgetItem* i = item; i != nullptr; i = i->parent()) {
        i->setExpanded(true);
    }
    FillList();
    // Returns how many recordings the folder holds before filtering, not the number of rows shown.
    return static_cast<int>(listed_.size());
}

RecordingList CFilerContainerDlg::GetAllRecordings() {
    library_.ResetListCounter();
    switch (kind_) {
        case SourceKind::kCard:
            return library_.BuildListForSource(treeRoot_);
        case SourceKind::kFolder:
            // Lists from the tree's top folder, or from the source path when the tree is empty.
            return library_.BuildListForSource(
                tree_->topLevelItemCount() > 0 ? FolderOf(tree_->topLevelItem(0)) : sourcePath_);
        case SourceKind::kFile:
            return library_.BuildListForSource(treeRoot_);
    }
    return {};
}

void CFilerContainerDlg::SelectRow(int index) {
    // An index out of range is ignored, so SelectRow(0) on an empty list does nothing.
    if (index >= 0 && index < list_->topLevelItemCount()) {
        list_->setCurrentItem(list_->topLevelItem(index));
        list_->scrollToItem(list_->topLevelItem(index));
    }
}

bool CFilerContainerDlg::RestoreSource() {
    const QSignalBlocker quietTree(tree_);
    tree_->Clear();
    std::vector<std::string> drives;
    EnumRemovableDrives(drives_, &drives);
    std::error_code ec;
    bool opened = false;
    // Drives are tried from last to first, and the first one that exists opens as a card with its
    // backslashes removed. A card wins over the stored folder, which wins over the stored file.
    for (auto it = drives.rbegin(); it != drives.rend() && !opened; ++it) {
        if (fs::exists(*it, ec)) {
            std::string root = *it;
            root.erase(std::remove(root.begin(), root.end(), '\\'), root.end());
            LoadSource(root, SourceKind::kCard);
            opened = true;
        }
    }
    const std::string folder = settings_.ReadSetting("SOURCE", "FOLDER");
    const std::string file = settings_.ReadSetting("SOURCE", "FILE");
    if (!opened && !folder.empty() && fs::exists(folder, ec)) {
        LoadSource(folder, SourceKind::kFolder);
        opened = true;
    }
    if (!opened && !file.empty() && fs::exists(file, ec)) {
        LoadSource(file, SourceKind::kFile);
        opened = true;
    }
    update();
    return opened;
}

void CFilerContainerDlg::SetLayout(int layout) {
    layout_ = layout;
    PlaceChildren();
    update();
}

void CFilerContainerDlg::SetBusyPicture(bool on) {
    busy_ = on;
    PlaceChildren();
    update();
}

void CFilerContainerDlg::resizeEvent(QResizeEvent*) {
    PlaceChildren();
}

void CFilerContainerDlg::PlaceChildren() {
    const FilerLayout l = ComputeFilerLayout(layout_, rect(), fontMetrics().height());
    // An empty tree rectangle or the busy picture hides the path, tree, list and filters alike.
    const bool shown = !l.tree.isEmpty() && !busy_;
    pathEdit_->setVisible(shown);
    tree_->setVisible(shown);
    list_->setVisible(shown);
    if (shown) {
        pathEdit_->setGeometry(l.path);
        tree_->setGeometry(l.tree);
        list_->setGeometry(l.list);
        // The event labels' column: 50 for the table's own words; a translation's longer words
        // get what the widest needs, up to half the list. The names keep the room they need,
        // and the list scrolls sideways when both do not fit.
        const QFontMetrics metrics = list_->fontMetrics();
        int labels = 50;
        if (UiTextTranslated()) {
            for (const int slot : {26, 27, 28, 29, 141, 145, 146}) {
                labels = std::max(labels, metrics.horizontalAdvance(UiText(slot)) + 12);
            }
            labels = std::min(labels, l.list.width() / 2);
        }
        // The name column never gets less than a sample name's width plus 12; a list 400 wide with
        // labels of 50 gives 400 - 50 - 1 = 349.
        const int names = metrics.horizontalAdvance(QStringLiteral("000_000000_A")) + 12;
        list_->setColumnWidth(0, std::max(l.list.width() - labels - 1, names));
        list_->setColumnWidth(1, labels);
    }
    // The filters in a row above the tree (layout 0), or in two rows above the list in the
    // narrow layout 1; 74 pixels each and 2 between, wider where a label needs it.
    const int perRow = layout_ == 0 ? kFilterButtons : 3;
    for (int first = 0; first < kFilterButtons; first += perRow) {
        const int last = std::min(first + perRow, kFilterButtons);
        std::vector<int> natural;
        for (int i = first; i < last; ++i) {
            CSkinCheckButton* b = filters_[static_cast<size_t>(i)];
            natural.push_back(b->sizeHint().width());
        }
        // Each row gets perRow * 76 - 2 pixels in all, 378 for five buttons in layout 0, with 74
        // as the base width.
        const std::vector<int> widths = FilterButtonWidths(natural, perRow * 76 - 2, 74);
        int x = 4;
        for (int i = first; i < last; ++i) {
            CSkinCheckButton* b = filters_[static_cast<size_t>(i)];
            b->setVisible(shown);
            const int width = widths[static_cast<size_t>(i - first)];
            // y starts at 28 or 342 and adds 20 per row; in layout 1 button 4 falls in row 4 / 3 =
            // 1, at y 362, and x starts again at 4 for each row.
            b->setGeometry(x, (layout_ == 0 ? 28 : 342) + (i / perRow) * 20, width, 18);
            x += width + 2;
        }
    }
}

void CFilerContainerDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(170, 170, 170));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (busy_) {
        // The busy picture covers the whole panel and nothing else is drawn; when the image is
        // missing, only the white fill and border show.
        const QPixmap& picture = CResourceImage::Pixmap(layout_ == 0 ? 214 : 215);
        if (!picture.isNull()) {
            p.drawPixmap(rect(), picture);
        }
        return;
    }
    // Layout 2 draws no count.
    if (layout_ == 2) {
        return;
    }
    // The count at the top right.
    const QRect count =
        layout_ == 0 ? QRect(width() - 65, 5, 60, 18) : QRect(width() - 70, 4, 60, 18);
    p.setPen(Qt::black);
    p.drawText(count, Qt::AlignRight | Qt::AlignVCenter, CountText());
}

}  // namespace tavrilo
