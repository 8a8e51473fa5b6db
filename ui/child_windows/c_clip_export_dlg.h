#pragma once
// Asks how a marked clip is exported: its size and whether the recorder's data is burnt in.
// The file itself is asked next, with the save dialog.

#include <QDialog>
#include <optional>

#include "widgets/c_skin_dialog.h"

class QRadioButton;
class QPushButton;

namespace tavrilo {

class CSkinCheckButton;

struct ClipChoice {
    int width = 1280;
    int height = 720;
    bool overlay = true;
};

class CClipExportDlg : public CSkinDialog {
    Q_OBJECT
  public:
    explicit CClipExportDlg(QWidget* owner);
    // Runs the dialog; nullopt when cancelled.
    std::optional<ClipChoice> Ask();

    QRadioButton* largeButton() const { return large_; }
    CSkinCheckButton* overlayButton() const { return overlay_; }
    QPushButton* okButton() const { return ok_; }

  protected:
    void OnCloseButton(int commandId) override;
    void paintEvent(QPaintEvent*) override;

  private:
    QRadioButton* small_ = nullptr;
    QRadioButton* large_ = nullptr;
    CSkinCheckButton* overlay_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace tavrilo
