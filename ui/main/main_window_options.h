#pragma once
// What the main window is started with: where its settings live, the source to open, and the
// desktop's services (drives, dialogs, trash, links), each of which a test may replace.

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files/browse_folder.h"
#include "files/removable_drives.h"
#include "map/c_google_map_dlg_wrap.h"
#include "platform/settings.h"
#include "recordings/library.h"
#include "ui/child_windows/c_clip_export_dlg.h"

class QWidget;

namespace tavrilo {

struct MainWindowOptions {
    std::string startFolder = Settings::CurrentFolder();  // holds Default_Folder.ini
    // Opened at start instead of the last source, with its kind.
    std::string source;
    SourceKind sourceKind = SourceKind::kFolder;
    // The removable drives; the desktop's by default, tests offer their own.
    std::shared_ptr<const DriveSource> drives;
    // Whether an OpenGL 3.3 core context can be made; tests replace it.
    std::function<bool()> probe3d;
    // Shows the engine's and the start-up's messages; tests replace it to read them.
    std::function<void(const QString& text, const QString& caption)> showError;
    // The folder chooser of the snapshot command; the desktop's by default.
    FolderPicker pickFolder;
    // Where the program itself lives: when its source is pulled the program ends.
    std::string executablePath;
    // Moves a recording to the trash (the desktop's trash by default); false when it cannot.
    std::function<bool(const std::string& path)> moveToTrash;
    // The export's size and overlay, asked with the clip dialog; nullopt when cancelled.
    std::function<std::optional<ClipChoice>(QWidget* owner)> pickClipOptions;
    // The join's and the clip's output file, asked with the save dialog; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& proposed)> pickSaveFile;
    // The bytes free for the user in a folder.
    std::function<uint64_t(const std::string& folder)> freeSpace;
    // Opens a web page (the update window's links); the desktop's handler by default.
    std::function<void(const QUrl& url)> openLink;
    // Sees each progress report of a file job, on the job's thread (tests pull the card there).
    std::function<void(int64_t done, int64_t total)> jobProgressSeen;
    // How long the update check waits for each file.
    int updateTimeoutMs = 10000;
    // The map's tile and check addresses; the settings' "MAP" values (or their defaults)
    // when not given.
    std::optional<MapOptions> map;
};

}  // namespace tavrilo
