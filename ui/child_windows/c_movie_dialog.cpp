/*
 * A tool-window skinned frame whose title follows the language and whose position is remembered.
 * It is drawn as a title strip plus a one-pixel grey outline. Every move while visible updates
 * remembered_, and ShowAtRemembered restores that rectangle before showing.
 */
#include "ui/child_windows/c_movie_dialog.h"

#include <QEvent>
#include <QPainter>

#include "widgets/ui_fonts.h"
#include "widgets/ui_text.h"

namespace tavrilo {

CMovieDialog::CMovieDialog(QWidget* owner) : CSkinDialog(owner, Qt::Tool) {
    setWindowTitle(UiText(151));  // "マップ"
    resize(390, 429);
}

void CMovieDialog::ShowAtRemembered() {
    // Set while still hidden, so the move this causes is not recorded over remembered_.
    setGeometry(remembered_);
    show();
    shownOnce_ = true;
}

void CMovieDialog::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        setWindowTitle(UiText(151));
        update();
    }
    CSkinDialog::changeEvent(e);
}

void CMovieDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintTitleStrip(p, width(), windowTitle(), UiFonts::ForDevice(*this).f10);
    p.setPen(QColor(207, 207, 207));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CMovieDialog::moveEvent(QMoveEvent* e) {
    // Moves while hidden are ignored, so only places the user can see are remembered.
    if (isVisible()) {
        remembered_ = geometry();
    }
    CSkinDialog::moveEvent(e);
}

}  // namespace tavrilo
