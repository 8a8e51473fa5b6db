/*
 * A header-less tree widget that gives its items integer handles: InsertItem appends each new item
 * to items_ and returns its 1-based position, Item and HandleOf map between handles and items, and
 * Clear empties the widget and the list together. A delegate paints every row with the card
 * picture, a cyan fill when selected, and the focus frame.
 */
#include "files/c_folder_tree_ctrl.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "files/focus_frame.h"
#include "widgets/c_resource_image.h"

namespace tavrilo {
namespace {

// The tree's items: the memory-card picture at the left, the selection in cyan.
class TreeDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? QColor(0, 204, 255) : Qt::white);
        // For a 28-pixel row starting at y=0, center().y() is (0+27)/2 = 13, so the picture's top
        // lands on the row's top.
        p->drawPixmap(option.rect.left(), option.rect.center().y() - 13,
                      CResourceImage::Pixmap(315));
        p->setPen(selected ? Qt::white : Qt::black);
        // The text starts 42 pixels in, past the picture, and sizeHint adds the same 42 to the
        // width.
        p->drawText(option.rect.adjusted(42, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data().toString());
        if (selected) {
            p->setPen(QPen(Qt::white, 1, Qt::DotLine));
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        DrawFocusFrame(p, option);
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // Every row is 28 pixels high, whatever the font.
        return {QStyledItemDelegate::sizeHint(o, i).width() + 42, 28};
    }
};

}  // namespace

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setItemDelegate(new TreeDelegate(this));
    setIndentation(12);
}

int CFolderTreeCtrl::InsertItem(int parent, const std::string& name) {
    // Handle 0 puts the item at the top level; any other handle puts it under that item.
    QTreeWidgetItem* item =
        parent == 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(Item(parent));
    item->setText(0, QString::fromStdString(name));
    items_.push_back(item);
    // The handle is the list's size after the push, so the first item gets 1 and 0 stays free to
    // mean the top level or no item; handles count up again from 1 after Clear.
    return static_cast<int>(items_.size());
}

void CFolderTreeCtrl::SetItemKinds(int item, int32_t kinds) {
    Item(item)->setData(0, Qt::UserRole, kinds);
}

QTreeWidgetItem* CFolderTreeCtrl::Item(int handle) const {
    // Valid handles run from 1 to the list's size; 0, negatives and handles past the end give
    // nullptr.
    return handle > 0 && static_cast<size_t>(handle) <= items_.size()
               ? items_[static_cast<size_t>(handle - 1)]
               : nullptr;
}

int CFolderTreeCtrl::HandleOf(QTreeWidgetItem* item) const {
    const auto found = std::find(items_.begin(), items_.end(), item);
    // Linear search; an item not in the list gives 0.
    return found == items_.end() ? 0 : static_cast<int>(found - items_.begin()) + 1;
}

void CFolderTreeCtrl::Clear() {
    clear();
    // QTreeWidget::clear deletes the items, so the list is emptied with it and no stale pointer
    // stays reachable by handle.
    items_.clear();
}

}  // namespace tavrilo
