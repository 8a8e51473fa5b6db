/*
 * Choosers built on QFileDialog: one for a folder and one for an MP4 to save.
 * BrowseFolderWithSetting starts in the folder stored in the settings, or in the settings file's
 * own folder when none is stored. It returns empty, after a message, when the choice is not an
 * existing directory.
 */
#include "files/browse_folder.h"

#include <QFileDialog>
#include <filesystem>

#include "widgets/messages.h"

namespace tavrilo {

QString PickFolderWithDialog(QWidget* owner, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
}

QString PickMp4SaveFile(QWidget* owner, const QString& proposed) {
    QString path = QFileDialog::getSaveFileName(owner, QString(), proposed,
                                                QStringLiteral("Movie Files(*.mp4);;All Files(*)"));
    // Only a name without an ending gets ".mp4": "trip" becomes "trip.mp4", while "trip.mov" stays
    // as typed.
    if (!path.isEmpty() && std::filesystem::path(path.toStdString()).extension().empty()) {
        path += QStringLiteral(".mp4");
    }
    return path;
}

std::string BrowseFolderWithSetting(QWidget* owner, const Settings& settings,
                                    const std::string& section, const std::string& key,
                                    const QString& title, const FolderPicker& pick) {
    std::string start = settings.ReadSetting(section, key);
    if (start.empty()) {
        start = std::filesystem::path(settings.path()).parent_path().string();
    }
    const QString chosen = pick(owner, title, QString::fromStdString(start));
    if (chosen.isEmpty()) {
        return {};
    }
    const std::string path = chosen.toStdString();
    std::error_code ec;
    // The error_code overload never throws; a path that cannot be queried counts as not a
    // directory.
    if (!std::filesystem::is_directory(path, ec)) {
        ShowMessage(owner, Message::kFolderPathFailed);
        return {};
    }
    return path;
}

}  // namespace tavrilo
