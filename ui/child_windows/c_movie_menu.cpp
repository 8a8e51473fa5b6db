/*
 * Builds the video view's context menu from a MenuContext and shows it with its own item drawing.
 * The Build functions produce flat MenuItem lists in which id 0 marks a separator. CMovieMenu
 * turns each item into a QAction carrying its id and draws them with MenuStyle. Track returns the
 * chosen id, or 0.
 */
#include "ui/child_windows/c_movie_menu.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

// Gives a menu entry the given command id, the text of a UI text slot, and its enabled and checked
// states.
MenuItem Item(int id, int slot, bool grayed = false, bool checked = false) {
    return {id, UiText(slot), grayed, checked};
}
// Its id is 0, which separator() treats as a separator.
const MenuItem kSeparator{};

// The full-screen aspect item: stretch while the aspect is kept, keep it otherwise.
void AddAspectItem(std::vector<MenuItem>* m, const MenuContext& c) {
    // When the engine is not ready, the aspect mode counts as 0. Any aspect mode other than 0 or 1
    // adds no item, and the item is greyed unless the view mode is 1.
    if (!c.engineReady || c.aspectMode == 0) {
        m->push_back(Item(38200, 91, c.viewMode != 1));
    } else if (c.aspectMode == 1) {
        m->push_back(Item(38200, 92, c.viewMode != 1));
    }
}

// The common tail: mode, flip, reset, then full screen or the still/settings/browse items.
void AddViewItems(std::vector<MenuItem>* m, const MenuContext& c) {
    // The mode item is greyed in view mode 1. Both the reset and the record-view item are greyed
    // except in view mode 3.
    m->push_back(Item(38009, 152, c.viewMode == 1));
    m->push_back(Item(38010, 5, false, c.flipped));
    m->push_back(Item(38201, 160, c.viewMode != 3));
    if (c.fullScreen) {
        AddAspectItem(m, c);
        return;
    }
    m->push_back(kSeparator);
    m->push_back(Item(38006, 89));
    m->push_back(Item(38014, 87));
    // The clip export.
    m->push_back(kSeparator);
    m->push_back(Item(38300, ui::kClipStartItem));
    m->push_back(Item(38301, ui::kClipEndItem));
    m->push_back(Item(38303, ui::kRecordViewItem, c.viewMode != 3, c.recordingPath));
    // Export stays greyed until both ends of the clip are marked.
    m->push_back(Item(38302, ui::kClipExportItem, !c.clipComplete));
    // The browse item is left out in layout 2, as in BrowseMenu.
    if (c.layoutMode != 2) {
        m->push_back(kSeparator);
        m->push_back(Item(38012, 84));
    }
}

// Draws the items as the skin wants them.
class MenuStyle : public QProxyStyle {
  public:
    explicit MenuStyle(bool fullScreen) : fullScreen_(fullScreen) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem) {
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            // Example: with a text 100 pixels wide, the item is 20 + 100 + 12 = 132 wide. In full
            // screen it is max(220, 132) = 220. Separators are 7 pixels high, items 20.
            const int least = fullScreen_ ? 220 : 100;
            if (item != nullptr && item->menuItemType == QStyleOptionMenuItem::Separator) {
                return {least, 7};
            }
            // At least the skin's width, and wide enough for the item's whole text after the
            // check mark's place (the menu takes its widest item's width).
            const int text = item != nullptr ? item->fontMetrics.horizontalAdvance(item->text) : 0;
            return {std::max(least, kTextLeft + text + kTextRight), 20};
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Separators and anything other than menu items keep the base style's drawing.
        if (element != CE_MenuItem || item == nullptr ||
            item->menuItemType == QStyleOptionMenuItem::Separator) {
            QProxyStyle::drawControl(element, option, p, widget);
            return;
        }
        const bool selected = option->state & State_Selected;
        const bool grayed = !(option->state & State_Enabled);
        QColor fill = option->palette.color(QPalette::Window);
        QColor text = grayed ? QColor(127, 127, 127) : option->palette.color(QPalette::Text);
        // A selected greyed item gets a pale blue fill and keeps its grey text. A selected enabled
        // item gets a blue fill and white text.
        if (selected && grayed) {
            fill = QColor(195, 195, 255);
        } else if (selected) {
            fill = QColor(0, 0, 255);
            text = Qt::white;
        }
        const QRect r = option->rect;
        p->fillRect(r, fill);
        p->setPen(text);
        p->drawText(r.adjusted(kTextLeft, 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->text);
        if (item->checked) {
            const int h = r.height();
            // A tick drawn in the 20-pixel check area. For example, with h = 20 its points are at
            // (3, 4), (4, 14) and (15, 3) from the item's top-left.
            const QPoint points[] = {{r.left() + 3, r.top() + 4},
                                     {r.left() + 4, r.top() + h - 6},
                                     {r.left() + h - 5, r.top() + 3}};
            p->setPen(QPen(Qt::black, 2));
            p->drawPolyline(points, 3);
        }
    }

  private:
    static constexpr int kTextLeft = 20;   // the check mark's place
    static constexpr int kTextRight = 12;  // room after the text
    bool fullScreen_;
};

}  // namespace

std::vector<MenuItem> BuildPlayingMenu(const MenuContext& c) {
    std::vector<MenuItem> m;
    // The head item shows one text while paused and another while playing.
    m.push_back(Item(38002, c.paused ? 86 : 85));
    m.push_back(Item(38000, 90));
    // Fast is greyed at rate code 4 or above, slow at -4 or below, and both while paused.
    m.push_back(Item(38004, 82, c.rateCode >= 4 || c.paused));
    m.push_back(Item(38003, 88, c.rateCode <= -4 || c.paused));
    m.push_back(kSeparator);
    AddViewItems(&m, c);
    return m;
}

std::vector<MenuItem> BuildStoppedMenu(const MenuContext& c) {
    std::vector<MenuItem> m;
    m.push_back(Item(38002, 86));
    m.push_back(kSeparator);
    AddViewItems(&m, c);
    return m;
}

std::vector<MenuItem> BrowseMenu(const MenuContext& c) {
    if (c.layoutMode == 2) {
        return {};
    }
    return {Item(38012, 84)};
}

CMovieMenu::CMovieMenu(const std::vector<MenuItem>& items, bool fullScreen, QWidget* parent)
    : QMenu(parent) {
    auto* style = new MenuStyle(fullScreen);
    // QWidget::setStyle does not take ownership, so the menu's parenthood deletes the style with
    // the menu.
    style->setParent(this);
    setStyle(style);
    for (const MenuItem& item : items) {
        if (item.separator()) {
            addSeparator();
            continue;
        }
        QAction* a = addAction(item.text);
        a->setData(item.id);
        a->setEnabled(!item.grayed);
        // Only items that are checked are made checkable, so an unchecked item shows no check area
        // state.
        a->setCheckable(item.checked);
        a->setChecked(item.checked);
    }
}

int CMovieMenu::Track(QPoint screen) {
    const QAction* chosen = exec(screen);
    // A dismissed menu gives 0. No real item has id 0, since 0 marks a separator.
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

}  // namespace tavrilo
