/*
 * Paints the trip information panel from a Values record that the setters fill, in one of two
 * layouts. Layout 0 is compact, places its text relative to the right edge and shows the three
 * axis toggles; any other layout uses fixed positions and hides them. SetFrame reads the G sample
 * at a frame, and the GPS fix linked to it, into values_. paintEvent and the Draw helpers only
 * read values_, the rate text and the recording. The toggles post UWM_INFO_TOGGLE to the parent.
 * The last two methods paint with a caller's painter in the main window's coordinates.
 */
#include "views/c_info_dlg.h"

#include <QPainter>

#include "texts/trip_texts.h"
#include "widgets/app_message.h"
#include "widgets/c_resource_image.h"
#include "widgets/c_skin_button.h"
#include "widgets/ui_fonts.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

// The axes' colours (Windows values 0x00FF00, 0x0000FF, 0xFF8080 as RGB).
const std::array<QColor, 3> kAxisColours = {QColor(0x00, 0xff, 0x00), QColor(0xff, 0x00, 0x00),
                                            QColor(0x80, 0x80, 0xff)};
const QColor kPlaceholder(0x5c, 0x63, 0x6d);
const QColor kText(0xe8, 0xed, 0xf2);

// Sizes are set in pixels, not points.
QFont Pixels(int pixels) {
    QFont f(UiFontFamilies());
    f.setPixelSize(pixels);
    return f;
}

// Text, or its placeholder in the placeholder colour.
void Field(QPainter& p, const QRect& box, const std::optional<std::string>& text,
           const QString& placeholder, const QColor& colour, int flags) {
    // Colour and text are chosen together: a missing text draws the placeholder in grey, and a
    // present one draws in the given colour.
    p.setPen(text ? colour : kPlaceholder);
    p.drawText(box, flags, text ? QString::fromStdString(*text) : placeholder);
}

}  // namespace

CInfoDlg::CInfoDlg(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < 3; ++i) {
        // The panel is each button's parent, so Qt deletes the buttons with it.
        auto* t = new CSkinCheckButton(QString(), 38600 + i, this);
        t->setChecked(true);
        QPalette palette = t->palette();
        palette.setColor(QPalette::WindowText, kAxisColours[static_cast<size_t>(i)]);
        palette.setColor(QPalette::ButtonText, kAxisColours[static_cast<size_t>(i)]);
        t->setPalette(palette);
        // i is captured by value, so each button posts its own index, with 1 or 0 for the new
        // state.
        connect(t, &QAbstractButton::toggled, this, [this, i](bool on) {
            PostAppMessage(parentWidget(), UWM_INFO_TOGGLE, i, on ? 1 : 0);
        });
        toggles_[static_cast<size_t>(i)] = t;
    }
    PlaceToggles();
    Retranslate();
}

bool CInfoDlg::toggleState(int index) const {
    // index must be 0..2; it is not checked.
    return toggles_[static_cast<size_t>(index)]->isChecked();
}

void CInfoDlg::Reset() {
    values_ = Values{};
    update();
}

void CInfoDlg::SetRecording(RecordingData recording) {
    recording_ = std::move(recording);
    update();
}

void CInfoDlg::SetFrame(int64_t frame) {
    values_.frame = frame;
    // No recording and no sample at the frame both take the else branch.
    const GSample* g = recording_ ? recording_->SampleAt(frame) : nullptr;
    if (g != nullptr) {
        values_.g[0] = g->Gx;
        values_.g[1] = g->Gy;
        values_.g[2] = g->Gz;
        values_.statusByte = g->Status;
        const GpsSample* fix = recording_->FixOf(g);
        // Without a fix, or with an invalid one, the speed becomes -1.
        values_.gpsValid = fix != nullptr ? fix->Valid : 0;
        values_.speedKmh = fix != nullptr && fix->Valid != 0 ? fix->Speed : -1.0;
    } else {
        // The speed and status byte keep their last values here, and gpsValid 0 stops the fix
        // icon.
        values_.g[0] = values_.g[1] = values_.g[2] = -5.0;
        values_.gpsValid = 0;
    }
    update();
}

void CInfoDlg::SetStatusByte(int32_t status) {
    values_.statusByte = status;
    update();
}

void CInfoDlg::SetRateText(const QString& text) {
    // Repaints only when the text changed.
    if (text != rateText_) {
        rateText_ = text;
        update();
    }
}

void CInfoDlg::SetLayout(int layout) {
    layout_ = layout;
    PlaceToggles();
    update();
}

// The toggles are anchored to the right edge, so each resize moves them.
void CInfoDlg::resizeEvent(QResizeEvent*) {
    PlaceToggles();
}

void CInfoDlg::PlaceToggles() {
    for (int i = 0; i < 3; ++i) {
        CSkinCheckButton* t = toggles_[static_cast<size_t>(i)];
        t->setVisible(layout_ == 0);
        // 150 pixels from the right, 140 wide, rows at y 34, 60 and 86.
        t->setGeometry(width() - 150, 34 + i * 26, 140, 20);
    }
}

void CInfoDlg::DrawTime(QPainter& p, const QRect& box, int pixels) const {
    p.setFont(Pixels(pixels));
    const std::optional<std::string> date =
        recording_ ? FrameDateText(recording_->start, recording_->hasStart,
                                   static_cast<int>(values_.frame), recording_->frameDurationMs)
                   : std::nullopt;
    Field(p, box, date, QStringLiteral("0000/00/00 00:00:00"), kText,
          Qt::AlignLeft | Qt::AlignVCenter);
}

void CInfoDlg::DrawSpeed(QPainter& p, const QRect& box, int pixels) const {
    p.setFont(Pixels(pixels));
    // The right 3·pixels are left for the unit. Example: box 140, pixels 20 gives an 80-wide
    // right-aligned number, then the unit 4 pixels further on in a 13-pixel font.
    const QRect number(box.left(), box.top(), box.width() - pixels * 3, box.height());
    Field(p, number, SpeedText(values_.gpsValid == 1, values_.speedKmh), QStringLiteral("---"),
          kText, Qt::AlignRight | Qt::AlignVCenter);
    p.setPen(kText);
    p.setFont(Pixels(pixels * 2 / 3));
    p.drawText(QRect(number.right() + 4, box.top(), pixels * 3, box.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(SpeedUnitText(CurrentSpeedUnit())));
}

QString CInfoDlg::speedShown() const {
    const std::optional<std::string> number = SpeedText(values_.gpsValid == 1, values_.speedKmh);
    return (number ? QString::fromStdString(*number) : QStringLiteral("---")) +
           QString::fromStdString(SpeedUnitText(CurrentSpeedUnit()));
}

void CInfoDlg::Retranslate() {
    for (size_t i = 0; i < toggles_.size(); ++i) {
        // UiText 65..67 also label the G columns in paintEvent.
        toggles_[i]->setText(UiText(65 + static_cast<int>(i)));  // "前後", "左右", "上下"
    }
    update();
}

void CInfoDlg::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        Retranslate();
    }
    // The base handler still sees every event.
    QWidget::changeEvent(e);
}

void CInfoDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Covers the whole widget, as WA_OpaquePaintEvent requires.
    p.fillRect(rect(), QColor(0x1b, 0x1f, 0x24));
    p.setPen(QColor(0x3a, 0x41, 0x4b));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const bool compact = layout_ == 0;
    const int big = compact ? 20 : 30;
    // The rate text at the top left, the date and time in its box, the speed beside it.
    p.setFont(Pixels(compact ? 12 : 16));
    p.setPen(QColor(0x00, 0xcc, 0xff));
    p.drawText(QRect(8, 4, 200, 18), Qt::AlignLeft | Qt::AlignVCenter, rateText_);
    // The compact boxes run right to left from the toggles. With width 800: time 247..476, speed
    // 497..636, toggles from 650.
    const QRect timeBox =
        compact ? QRect(width() - 153 - 230 - 170, 4, 230, 28) : QRect(10, 18, 420, 40);
    DrawTime(p, timeBox, compact ? 18 : 28);
    DrawSpeed(p, compact ? QRect(width() - 153 - 150, 4, 140, 28) : QRect(460, 18, 260, 40), big);
    // The fix indicator and the status picture.
    if (values_.gpsValid == 1) {
        // Shown only when gpsValid is exactly 1.
        p.drawPixmap(QPoint(compact ? width() - 186 : width() - 90, compact ? 4 : 22),
                     CResourceImage::Pixmap(348));
    }
    // The status picture is stretched into 60×35; an unknown image draws nothing.
    const QPixmap& status = CResourceImage::Pixmap(StatusImage(values_.statusByte));
    if (!status.isNull()) {
        p.drawPixmap(QRect(8, height() - (compact ? 40 : 44), 60, 35), status);
    }
    // The G values: label, then value, in three columns of their colours.
    const double columnScale = compact ? 1.1538 : 1.0;
    const int column = static_cast<int>(compact ? 110 * columnScale : 180);
    for (int i = 0; i < 3; ++i) {
        const int x = 80 + i * column;
        const QColor colour = kAxisColours[static_cast<size_t>(i)];
        p.setPen(colour);
        p.setFont(Pixels(compact ? 12 : 16));
        p.drawText(QRect(x, compact ? 44 : 58, column, 22), Qt::AlignLeft | Qt::AlignTop,
                   UiText(65 + i));
        p.setFont(Pixels(big));
        // Shows the axis value in the axis colour, or the placeholder in grey.
        Field(p, QRect(x, compact ? 62 : 84, column, big + 8), GValueText(values_.g[i]),
              QStringLiteral("-0.00G"), colour, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void CInfoDlg::DrawSpeakerPicture(QPainter& p, const QRect& mainClient) const {
    const QPixmap& speaker = CResourceImage::Pixmap(190);
    if (!speaker.isNull()) {
        // right() + 1 is the exclusive right edge, so the picture starts exactly 155 pixels left
        // of it, drawn unscaled.
        p.drawPixmap(mainClient.right() + 1 - 155, mainClient.bottom() + 1 - 30, speaker);
    }
}

void CInfoDlg::DrawBottomStrip(QPainter& p, const QRect& mainClient) const {
    // From 34 to 4 pixels above the bottom, starting 445 pixels from the left.
    const int left = mainClient.left() + 445;
    // The boxes are 30 high, so they end 4 pixels above the bottom.
    const int top = mainClient.bottom() + 1 - 34;
    p.setPen(QColor(0x00, 0xcc, 0xff));
    p.setFont(Pixels(14));
    p.drawText(QRect(left, top, 150, 30), Qt::AlignLeft | Qt::AlignVCenter, rateText_);
    DrawTime(p, QRect(left + 150, top, 250, 30), 16);
    // The speed box spans left+410 to left+510, just past the time box, which ends at left+400. At
    // 16 pixels its number gets 52 of its 100 pixels.
    DrawSpeed(p, QRect(left + 290 + 120, top, 220 - 120, 30), 16);
}

}  // namespace tavrilo
