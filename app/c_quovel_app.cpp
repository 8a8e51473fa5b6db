/*
 * Sorts a source path into a file, a memory card or a folder, finds the first recording a source
 * holds, and runs the viewer. Run prepares the window process, builds the Qt application, picks
 * the interface text column from the message locale, then shows the main dialog modally with the
 * source and its kind and returns the dialog's exit status.
 */
#include "app/c_quovel_app.h"

#include <QApplication>
#include <clocale>
#include <filesystem>

#include "engine/engine.h"
#include "files/removable_drives.h"
#include "recordings/library.h"
#include "recordings/recorder_signature.h"
#include "texts/ui_texts.h"
#include "ui/main/c_quovel_dlg.h"
#include "ui/main/window_process.h"

namespace tavrilo {

SourceKind CquovelApp::KindOf(const std::string& source) {
    std::error_code ec;
    // A path that is missing or unreadable is not a directory either, so it is treated as a file.
    if (!std::filesystem::is_directory(source, ec)) {
        return SourceKind::kFile;
    }
    // The mount point of a removable drive is a memory card; any other folder a folder.
    std::vector<std::string> drives;
    EnumRemovableDrives(SystemDrives(), &drives);
    // Both sides are made weakly canonical, so a trailing slash or a symlink still matches its
    // drive.
    const auto canonical = std::filesystem::weakly_canonical(source, ec);
    for (const std::string& d : drives) {
        if (std::filesystem::weakly_canonical(d, ec) == canonical) {
            return SourceKind::kCard;
        }
    }
    return SourceKind::kFolder;
}

std::string CquovelApp::FirstRecordingOf(const std::string& source) {
    // An empty source, or one with no recordings, gives an empty path.
    if (source.empty()) {
        return {};
    }
    RecordingLibrary library(IsRecordingFileContent);
    const RecordingList list = library.BuildListForSource(source);
    return list.empty() ? std::string() : list.front().Path;
}

int CquovelApp::Run(int argc, char** argv, const std::string& source) {
    PrepareWindowProcess();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavrilo"));
    // The text table's language column follows the locale.
    const char* locale = std::setlocale(LC_MESSAGES, "");
    // A null locale falls back to an empty name.
    SetUiLanguageColumn(
        LanguageColumnForLanguageId(LanguageIdFromLocaleName(locale != nullptr ? locale : "")));
    MainWindowOptions options;
    options.source = source;
    options.sourceKind = KindOf(source);
    int status = 0;
    {
        CquovelDlg window(std::move(options));
        window.show();
        status = window.exec();
    }
    return status;
}

}  // namespace tavrilo
