#pragma once
// The frame the file manager's list and tree draw round the row the keyboard is on, while
// they have the keyboard.

#include <QPainter>
#include <QStyleOptionViewItem>

namespace tavrilo {

inline void DrawFocusFrame(QPainter* p, const QStyleOptionViewItem& option) {
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(QColor(0, 90, 200), 2));
        p->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
}

}  // namespace tavrilo
