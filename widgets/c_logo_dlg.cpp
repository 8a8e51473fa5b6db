/*
 * Shows a full-window picture over black and starts hidden. The picture fills the window's width
 * at its own aspect ratio, centred vertically. The no-connection picture also gets the
 * map-needs-connection text, scaled into a box on it. RequestShow records the wanted visibility
 * and either applies it at once or posts UWM_LOGO_SHOW to itself. In the posted case, event()
 * applies whatever is wanted when the message arrives.
 */
#include "widgets/c_logo_dlg.h"

#include <QPainter>

#include "widgets/app_message.h"
#include "widgets/c_resource_image.h"
#include "widgets/ui_fonts.h"
#include "widgets/ui_text.h"

namespace tavrilo {

QRect LogoPictureRect(QSize window, QSize picture) {
    if (picture.isEmpty() || window.isEmpty()) {
        return {};
    }
    // Example: a 640×480 picture in an 800×700 window gets height 600 and top 50. In an 800×500
    // window the top is -50, so the picture is cropped top and bottom.
    const int height = picture.height() * window.width() / picture.width();
    return {0, (window.height() - height) / 2, window.width(), height};
}

// The no-connection picture appears only while the map check is active and there is no connection.
int ChooseLogoPicture(bool mapCheckActive, bool connected) {
    return mapCheckActive && !connected ? kLogoNoConnectionPicture : kLogoPicture;
}

CLogoDlg::CLogoDlg(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void CLogoDlg::SetPicture(int number) {
    if (number != picture_) {
        picture_ = number;
        update();
    }
}

void CLogoDlg::RequestShow(bool show, bool deferred) {
    // A later request overrides a pending deferred one, since event() reads wanted_ when the
    // message arrives.
    if (isVisible() == show && wanted_ == show) {
        return;
    }
    wanted_ = show;
    if (deferred) {
        PostAppMessage(this, UWM_LOGO_SHOW);
    } else {
        setVisible(show);
    }
}

bool CLogoDlg::event(QEvent* e) {
    if (MessageOf(e) == UWM_LOGO_SHOW) {
        setVisible(wanted_);
        return true;
    }
    return QWidget::event(e);
}

void CLogoDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QPixmap& picture = CResourceImage::Pixmap(picture_);
    if (!picture.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect place = LogoPictureRect(size(), picture.size());
        p.drawPixmap(place, picture);
        if (picture_ == kLogoNoConnectionPicture) {
            // kLogoNoticeBox is in picture pixels; e.g. a 640-wide picture drawn 800 wide gives
            // scale 1.25 and an 18-pixel font.
            const double scale = place.width() / static_cast<double>(picture.width());
            const QRectF box(place.left() + kLogoNoticeBox.left() * scale,
                             place.top() + kLogoNoticeBox.top() * scale,
                             kLogoNoticeBox.width() * scale, kLogoNoticeBox.height() * scale);
            QFont font(UiFontFamilies());
            // At least 1 pixel, so the font size stays valid in tiny windows.
            font.setPixelSize(std::max(1, static_cast<int>(15 * scale)));
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(box.adjusted(10 * scale, 8 * scale, -10 * scale, -8 * scale),
                       Qt::AlignCenter | Qt::TextWordWrap, UiText(ui::kMapNeedsConnection));
        }
    }
    p.setPen(Qt::white);
    // The border is drawn last, over the picture.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace tavrilo
