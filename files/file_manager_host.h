#pragma once
// What the file manager panel tells the main window directly, on the window thread.

class QTreeWidgetItem;

namespace tavrilo {

class FileManagerHost {
  public:
    virtual ~FileManagerHost() = default;
    virtual void OnFolderSelected(QTreeWidgetItem* item) = 0;  // UWM_FOLDER_SELECTED
    virtual void OnRecordingSelected(int row) = 0;
    // A filter changed the list: `keptRow` is where the open recording stands in it now, -1
    // when it is no longer listed (the list's first row is then selected, if it has one).
    virtual void OnListFiltered(int keptRow) = 0;
};

}  // namespace tavrilo
