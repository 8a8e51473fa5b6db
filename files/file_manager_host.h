#pragma once
// What the file manager panel tells the main window, on the window thread. Each notice is
// queued: it comes after the handler that caused it (a click, or the window's own call to the
// panel) has returned, never from inside it.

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
