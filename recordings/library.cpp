/*
 * Builds the lists and folder tree a source shows, and watches the source path on its own thread.
 * Scans read a folder with ReadFolderEntries, sort the entries, recurse into sub-folders to a
 * bounded depth and pass each file through the recorder-name test and the injected content test
 * before MakeEntry numbers it with the list and serial counters. BuildListForSource resets the
 * list counter, then scans a folder, takes one file with a recorder name, or takes any file that
 * has a video track. CMovieResource polls the watched path's identity every interval and reports
 * once when it vanishes or changes.
 */
#include "recordings/library.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/utf8.h"
#include "recordings/frame_times.h"
#include "recordings/names.h"

namespace tavrilo {
namespace {

namespace fs = std::filesystem;

// Each wide unit at or above 0x10000 is split into a surrogate pair; smaller units pass through
// unchanged. For U+1F600, 0x1F600 - 0x10000 = 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 +
// 0x200 = 0xDE00.
std::u16string Utf16(const std::string& s) {
    std::u16string out;
    for (wchar_t wc : Utf8ToWide(s)) {
        const auto cp = static_cast<char32_t>(wc);
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Join(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

bool ByName(const RecordingEntry& a, const RecordingEntry& b) {
    return NameLess(a.Name, b.Name);
}

}  // namespace

// The byte comparison is used only when no char of either string is negative. Otherwise both
// strings are converted so that characters above U+FFFF sort by their surrogates.
bool NameLess(const std::string& a, const std::string& b) {
    // Below U+10000 code-point order is code-unit order; only surrogates need the conversion.
    const bool ascii = std::all_of(a.begin(), a.end(), [](char c) { return c >= 0; }) &&
                       std::all_of(b.begin(), b.end(), [](char c) { return c >= 0; });
    return ascii ? a < b : Utf16(a) < Utf16(b);
}

// Appends to `entries` without clearing it, so a failure partway leaves the entries read so far.
// An entry whose type cannot be read counts as a file.
bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>* entries) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return false;
    }
    // The increment's error is checked at the top of the next pass.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            return false;
        }
        std::error_code typeError;
        entries->push_back({it->path().filename().string(), it->is_directory(typeError)});
    }
    return !ec;
}

void SortFolderEntries(std::vector<FolderEntry>& entries) {
    // The sort is stable, so equal names keep the order the system gave.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FolderEntry& a, const FolderEntry& b) {
                         if (a.IsDirectory != b.IsDirectory) {
                             return a.IsDirectory;
                         }
                         return NameLess(a.Name, b.Name);
                     });
}

void SortRecordings(RecordingList& list) {
    // Names the recorder gives move to the front, and each half is then sorted by name on its own.
    auto middle = std::stable_partition(
        list.begin(), list.end(), [](const RecordingEntry& e) { return IsRecordingName(e.Name); });
    std::stable_sort(list.begin(), middle, ByName);
    std::stable_sort(middle, list.end(), ByName);
}

void RemoveByName(RecordingList& list, const RecordingList& removed) {
    // Every entry whose name matches is removed, duplicates included, at one comparison per pair
    // of entries.
    std::erase_if(list, [&removed](const RecordingEntry& e) {
        return std::any_of(removed.begin(), removed.end(),
                           [&e](const RecordingEntry& r) { return r.Name == e.Name; });
    });
}

size_t AppendList(RecordingList& destination, const RecordingList& source) {
    destination.insert(destination.end(), source.begin(), source.end());
    return source.size();
}

int MakeFolderEntry(const std::string& path, RecordingList& list) {
    RecordingEntry e;
    e.Path = path;
    e.Name = std::string(LastPathComponent(path));
    // Folder entries never take from the library's counters.
    e.ListIndex = e.Serial = e.GroupKey = -1;
    e.FileSize = UINT64_MAX;
    list.push_back(std::move(e));
    return 1;
}

RecordingLibrary::RecordingLibrary(ContentTest isRecordingFile)
    : isRecordingFile_(std::move(isRecordingFile)) {}

bool RecordingLibrary::IsRecording(const std::string& path, const std::string& name) {
    // The cheap name test runs first, so the content test and its file lock are reached only for
    // recorder names. Without a content test, no file counts as a recording.
    return IsRecordingName(name) && isRecordingFile_ && isRecordingFile_(path);
}

bool RecordingLibrary::MakeRecordingEntry(const std::string& path, RecordingList& list) {
    return MakeEntry(path, list, true);
}

bool RecordingLibrary::MakeEntry(const std::string& path, RecordingList& list, bool recorderName) {
    RecordingEntry e;
    e.Name = std::string(LastPathComponent(path));
    if (recorderName && !IsRecordingName(e.Name)) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::error_code ec;
    const uint64_t size = fs::file_size(path, ec);
    // The file must open and its size must be readable. Otherwise no entry is made and neither
    // counter advances.
    if (!file || ec) {
        return false;
    }
    e.Path = path;
    e.ListIndex = listCounter_++;
    e.Serial = serialCounter_++;
    e.GroupKey = 0;
    const std::u16string units = Utf16(e.Name);
    // An empty name gives 0.
    e.NameInitial = units.empty() ? 0 : units.front();
    e.FileSize = size;
    e.Parking = ParkingFlag(e.Name);
    list.push_back(std::move(e));
    return true;
}

bool RecordingLibrary::ScanRecordings(const std::string& folder, RecordingList& list,
                                      int* fileCounter, int depth) {
    std::vector<FolderEntry> entries;
    if (!ReadFolderEntries(folder, &entries)) {
        // The shown code never returns false, so a false result here only comes up through the
        // recursion below.
        return true;  // a folder that cannot be listed counts as empty
    }
    SortFolderEntries(entries);
    for (const FolderEntry& entry : entries) {
        const std::string path = Join(folder, entry.Name);
        if (entry.IsDirectory) {
            // Depth 0 is `folder` itself, so with a limit of 3, folders down to three levels below
            // it are scanned and deeper ones are skipped.
            if (depth >= kMaxScanDepth) {
                continue;
            }
            RecordingList sub;
            int files = 0;
            if (!ScanRecordings(path, sub, &files, depth + 1)) {
                return false;
            }
            // `files` counts every file directly in the sub-folder, recording or not, so a folder
            // holding only sub-folders stays in the order they were appended.
            if (files > 0) {
                SortRecordings(sub);
            }
            AppendList(list, sub);
            continue;
        }
        // Every non-directory entry is counted, including files that are no recordings.
        if (fileCounter != nullptr) {
            ++*fileCounter;
        }
        if (IsRecording(path, entry.Name)) {
            MakeRecordingEntry(path, list);
        }
    }
    return true;
}

RecordingList RecordingLibrary::BuildListForSource(const std::string& source) {
    // ListIndex starts at 0 for each list, while Serial keeps rising.
    ResetListCounter();
    RecordingList list;
    std::error_code ec;
    if (fs::is_directory(source, ec)) {
        ScanRecordings(source, list, nullptr, 0);
    } else if (MakeRecordingEntry(source, list)) {
        SortRecordings(list);
    } else if (ReadVideoTrack(source).times) {
        // One file the user chose: any MP4 or MOV with video plays, whatever its name (a
        // recording renamed, a clip of another program). Folders keep the recorder's names.
        MakeEntry(source, list, false);
    }
    return list;
}

int32_t RecordingLibrary::CollectFolderKinds(const std::string& folder) {
    std::vector<FolderEntry> entries;
    // Entries are read unsorted, since a bitwise OR does not depend on order.
    int32_t kinds = 0;
    if (!ReadFolderEntries(folder, &entries)) {
        return 0;
    }
    for (const FolderEntry& e : entries) {
        if (!e.IsDirectory && IsRecording(Join(folder, e.Name), e.Name)) {
            AddEventKindBit(e.Name, &kinds);
        }
    }
    return kinds;
}

bool RecordingLibrary::FillFolderTree(FolderTree& tree, int parent, const std::string& folder,
                                      bool dateFolders, RecordingList* recordings,
                                      RecordingList* folders, int depth, int* counter,
                                      int32_t* kinds) {
    std::vector<FolderEntry> entries;
    if (!ReadFolderEntries(folder, &entries)) {
        return true;
    }
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const FolderEntry& a, const FolderEntry& b) { return NameLess(a.Name, b.Name); });
    for (const FolderEntry& entry : entries) {
        const std::string path = Join(folder, entry.Name);
        if (entry.IsDirectory) {
            // The sub-folder is scanned before its item is inserted, so a folder without
            // recordings never appears. `found` counts only recordings directly in that folder,
            // because each call gets its own counter. Nested date folders are given the same
            // `parent`, so they show at the same level.
            if (dateFolders && depth <= 2 && IsRecordingFolderName(entry.Name)) {
                int found = 0;
                int32_t folderKinds = 0;
                if (!FillFolderTree(tree, parent, path, dateFolders, recordings, folders, depth + 1,
                                    &found, &folderKinds)) {
                    return false;
                }
                // Past 999 items a date folder is still scanned and its recordings listed, but it
                // gets neither a tree item nor a folder entry.
                if (found > 0 && tree.ItemCount() < kMaxTreeItems) {
                    const int item = tree.InsertItem(parent, entry.Name);
                    if (folders != nullptr) {
                        MakeFolderEntry(path, *folders);
                    }
                    tree.SetItemKinds(item, folderKinds);
                }
            } else if (!dateFolders && depth < kMaxScanDepth && tree.ItemCount() < kMaxTreeItems) {
                // A plain folder is shown and scanned only when the user picks it.
                tree.InsertItem(parent, entry.Name);
            }
            continue;
        }
        if (IsRecording(path, entry.Name)) {
            if (counter != nullptr) {
                ++*counter;
            }
            if (kinds != nullptr) {
                AddEventKindBit(entry.Name, kinds);
            }
            if (recordings != nullptr) {
                MakeRecordingEntry(path, *recordings);
            }
        }
    }
    return true;
}

bool RecordingLibrary::FillSourceTree(FolderTree& tree, const std::string& source, SourceKind kind,
                                      RecordingList* recordings, RecordingList* folders) {
    int counter = 0;
    switch (kind) {
        case SourceKind::kCard:
            return FillFolderTree(tree, 0, source, true, recordings, folders, 0, &counter);
        case SourceKind::kFolder: {
            std::string folder = source;
            // Strips one trailing slash so filename() is not empty (for "/media/card/" it would be
            // ""). A lone "/" is kept.
            if (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            const int item = tree.InsertItem(0, fs::path(folder).filename().string());
            return FillFolderTree(tree, item, folder, true, recordings, folders, 0, &counter);
        }
        case SourceKind::kFile:
            return true;
    }
    // Reached only for a value outside the enum.
    return false;
}

CMovieResource::CMovieResource(std::function<void()> onLost)
    : onLost_(std::move(onLost)), thread_([this] { Run(); }) {}

CMovieResource::~CMovieResource() {
    {
        std::lock_guard lock(mutex_);
        // stop_ is set under the lock so the waiting predicate cannot miss it. The join comes
        // before any member is destroyed.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CMovieResource::SetPath(std::string path) {
    // The identity is read before the lock is taken, keeping file-system calls outside it. A
    // missing file gives no identity, and the watcher then accepts whatever it later finds at the
    // path.
    std::optional<FileIdentity> identity = IdentityOf(path);
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
    identity_ = identity;
    gone_ = false;
}

std::string CMovieResource::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void CMovieResource::Run() {
    std::unique_lock lock(mutex_);
    // Wakes every interval. wait_for returns true only once stop_ is set, which ends the loop.
    while (!wake_.wait_for(lock, kInterval, [this] { return stop_; })) {
        if (path_.empty()) {
            continue;
        }
        const std::string watched = path_;
        const std::optional<FileIdentity> was = identity_;
        lock.unlock();  // no file-system call under the lock: a dead card can block for long
        const std::optional<FileIdentity> now = IdentityOf(watched);
        // The path counts as present when it has an identity now, and that identity matches the
        // one recorded, if one was recorded.
        const bool there = now && (!was || *now == *was);
        lock.lock();
        ++checks_;
        // The path_ check drops the result if SetPath changed the path while the lock was
        // released.
        if (!there && !stop_ && path_ == watched) {
            gone_ = true;
            path_.clear();
            // The callback runs without the lock, so it may call SetPath or Path. gone_ stays set
            // until the next SetPath.
            lock.unlock();
            if (onLost_) {
                onLost_();
            }
            lock.lock();
        }
    }
}

}  // namespace tavrilo
