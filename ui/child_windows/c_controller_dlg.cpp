/*
 * The direction pad is a widget of five skinned buttons. A background worker thread drags the view
 * for as long as an arrow is held. Press and Release arrive as application messages; they set the
 * atomic held_ id and wake the worker. The worker reads held_, steps the view by PadTurn and
 * sleeps kStepPause between steps. SetButtonsEnabled, DisableAll and the destructor clear held_ so
 * that stepping stops. The destructor also sets quit_ under mutex_ and joins the thread.
 */
#include "ui/child_windows/c_controller_dlg.h"

#include <QPainter>
#include <chrono>

#include "widgets/app_message.h"
#include "widgets/c_resource_image.h"
#include "widgets/c_skin_button.h"
#include "widgets/ui_fonts.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

struct PadButton {
    int id;
    int image;
    int tooltip;  // UI 156..160: up, down, right, left, reset
};
// The order here (up, left, right, down, reset) is the order of buttons_, of SetButtonsEnabled's
// flags and of resizeEvent's positions.
constexpr std::array<PadButton, 5> kButtons = {{{kPadUp, 360, 156},
                                                {kPadLeft, 362, 159},
                                                {kPadRight, 363, 158},
                                                {kPadDown, 361, 157},
                                                {kPadReset, 364, 160}}};
constexpr auto kStepPause = std::chrono::milliseconds(30);

}  // namespace

// One step's drag for a held arrow. For example, up gives (0, 30), and left and right are mirror
// images: (30, 0) and (-30, 0).
QPoint PadTurn(int id) {
    switch (id) {
        case kPadUp:
            return {0, 30};
        case kPadLeft:
            return {30, 0};
        case kPadRight:
            return {-30, 0};
        case kPadDown:
            return {0, -30};
        default:
            return {0, 0};
    }
}

CControllerDlg::CControllerDlg(ViewTarget& view, std::function<int()> viewHeight,
                               std::function<void()> resetView, QWidget* parent)
    : QWidget(parent),
      view_(view),
      viewHeight_(std::move(viewHeight)),
      resetView_(std::move(resetView)) {
    for (size_t i = 0; i < kButtons.size(); ++i) {
        auto* b = new CSkinButton(QSize(32, 32), kButtons[i].id, this);
        b->SetImageStrip(kButtons[i].image);
        b->SetPadMode(true);
        b->setEnabled(false);
        buttons_[i] = b;
    }
    Retranslate();
    // The thread starts last, after every button exists, because it captures this.
    worker_ = std::thread([this] { Work(); });
}

void CControllerDlg::Retranslate() {
    setFont(UiFonts::ForDevice(*this).f9);
    for (size_t i = 0; i < kButtons.size(); ++i) {
        buttons_[i]->setToolTip(UiText(kButtons[i].tooltip));
    }
}

// quit_ is set under the mutex so the worker's wait predicate sees it. Clearing held_ also makes a
// step in progress the last one.
CControllerDlg::~CControllerDlg() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    held_ = 0;
    wake_.notify_all();
    worker_.join();
}

CSkinButton* CControllerDlg::button(int id) const {
    for (size_t i = 0; i < kButtons.size(); ++i) {
        if (kButtons[i].id == id) {
            return buttons_[i];
        }
    }
    return nullptr;
}

void CControllerDlg::SetButtonsEnabled(const std::array<bool, 5>& on) {
    for (size_t i = 0; i < kButtons.size(); ++i) {
        buttons_[i]->setEnabled(on[i]);
        // Only the held button's own disabling lets go; another button being disabled leaves the
        // movement running.
        if (!on[i] && held_ == kButtons[i].id) {
            Stop();
        }
    }
}

void CControllerDlg::DisableAll() {
    for (CSkinButton* b : buttons_) {
        b->setEnabled(false);
    }
    Stop();
}

void CControllerDlg::Stop() {
    held_ = 0;
}

bool CControllerDlg::event(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        Retranslate();
    }
    const AppMessage* m = AsAppMessage(e);
    if (m == nullptr) {
        return QWidget::event(e);
    }
    switch (m->message()) {
        case UWM_PAD_PRESS:
            Press(static_cast<int>(m->lParam));
            return true;
        case UWM_PAD_RELEASE:
            Release();
            return true;
        default:
            return QWidget::event(e);
    }
}

void CControllerDlg::Press(int id) {
    const CSkinButton* b = button(id);
    // Unknown ids and disabled buttons are ignored, so a press that arrives after disabling does
    // nothing.
    if (b == nullptr || !b->isEnabled()) {
        return;
    }
    if (id == kPadReset) {
        // One reset per press, at once: a quick click must not race its own release.
        held_ = 0;
        view_.CommitDrag();
        resetView_();
        view_.CommitDrag();
        return;
    }
    // The drag is committed only when nothing was held. Moving from one arrow to another keeps
    // turning from the current base.
    if (held_ == 0) {
        view_.CommitDrag();
    }
    held_ = id;
    wake_.notify_all();
}

void CControllerDlg::Release() {
    held_ = 0;
    view_.CommitDrag();
}

void CControllerDlg::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The worker sleeps until a button is held or quitting is asked for.
        wake_.wait(lock, [this] { return quit_ || held_ != 0; });
        if (quit_) {
            return;
        }
        const int id = held_.load();
        // The lock is released during the step and the pause, so the destructor can take it to set
        // quit_.
        lock.unlock();
        if (id != kPadReset && view_.Ready()) {
            const QPoint turn = PadTurn(id);
            // The height is kept at least 1, so a view with zero height never goes into the drag
            // as 0.
            ViewDrag(moment_, std::max(viewHeight_(), 1), view_, true, turn.x(), turn.y(), zoom_);
            view_.CommitDrag();
            ++steps_;
            // When the view is not ready, no pause is taken, and the loop re-checks held_ at once.
            std::this_thread::sleep_for(kStepPause);
        }
        lock.lock();
    }
}

void CControllerDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& plate = CResourceImage::Pixmap(366);
    if (!plate.isNull()) {
        p.drawPixmap(rect(), plate);
    } else {
        p.fillRect(rect(), QColor(0x2b, 0x31, 0x39));
    }
}

void CControllerDlg::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    // Example for a 96 x 96 pad: up (32, 0), left (5, 32), right (59, 32), down (32, 64) and reset
    // in the middle (32, 32). The arrows surround the reset.
    const std::array<QPoint, 5> at = {QPoint((w - 32) / 2, ((h + 32) / -2 + h - 32) / 2),
                                      QPoint((w - (w + 12) / 2 - 32) / 2, (h - 32) / 2),
                                      QPoint((w + (w + 12) / 2 - 32) / 2, (h - 32) / 2),
                                      QPoint((w - 32) / 2, ((h + 32) / 2 + h - 32) / 2),
                                      QPoint((w - 32) / 2, (h - 32) / 2)};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setGeometry(QRect(at[i], QSize(32, 32)));
    }
}

}  // namespace tavrilo
