/*
 * A fixed-size modal dialog that asks for a clip's export size and whether the overlay switch is
 * on. It offers two size radio buttons, one check button, an export button and a cancel button.
 * Ask runs it and turns the controls' final states into a ClipChoice. Cancel, the skin's close
 * button and any other rejection all give no choice.
 */
#include "ui/child_windows/c_clip_export_dlg.h"

#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "widgets/c_skin_button.h"
#include "widgets/ui_fonts.h"
#include "widgets/ui_text.h"

namespace tavrilo {

CClipExportDlg::CClipExportDlg(QWidget* owner) : CSkinDialog(owner) {
    setFont(UiFonts::ForDevice(*this).f10);
    setWindowTitle(UiText(ui::kClipDialogCaption));
    setFixedSize(360, 190);
    // The two radio buttons share this parent, so Qt makes them exclusive; the small size starts
    // checked.
    small_ = new QRadioButton(QStringLiteral("1280 x 720"), this);
    small_->setGeometry(24, 36, 150, 24);
    small_->setChecked(true);
    large_ = new QRadioButton(QStringLiteral("1920 x 1080"), this);
    large_->setGeometry(184, 36, 150, 24);
    overlay_ = new CSkinCheckButton(UiText(ui::kClipOverlaySwitch), 0, this);
    overlay_->setGeometry(24, 72, 312, 40);
    overlay_->setChecked(true);
    ok_ = new QPushButton(UiText(ui::kClipExportButton), this);
    ok_->setGeometry(150, 140, 96, 30);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(UiText(ui::kCancel), this);
    cancel->setGeometry(252, 140, 96, 30);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The skin's close button ends in OnCloseButton, which rejects, so Ask then returns nullopt.
    AddCloseButton(0);
}

std::optional<ClipChoice> CClipExportDlg::Ask() {
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    ClipChoice c;
    // Only the large button changes the size; otherwise the ClipChoice default of 1280 x 720
    // stands.
    if (large_->isChecked()) {
        c.width = 1920;
        c.height = 1080;
    }
    c.overlay = overlay_->isChecked();
    return c;
}

void CClipExportDlg::OnCloseButton(int) {
    reject();
}

void CClipExportDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintPlainBackground(p);
}

}  // namespace tavrilo
