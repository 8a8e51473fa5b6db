/*
 * A two-column list of recordings. Fill puts each name up to its first dot in column 0 and stores
 * the full name in UserRole and the row's position in kRecordingRole. Retranslate then writes
 * column 1's event label from that stored full name. RowDelegate paints every cell itself, filling
 * it by the event kind of the same stored name and by the selection state. A language change
 * reruns Retranslate, so the labels follow the language without a refill.
 */
#include "files/c_file_list_ctrl.h"

#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "files/c_file_list_header_ctrl.h"
#include "files/file_manager_rules.h"
#include "files/focus_frame.h"
#include "recordings/names.h"
#include "widgets/ui_text.h"

namespace tavrilo {
namespace {

// The list's rows: fills by kind, a grey frame round every cell, one line with an ellipsis.
class RowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Reads column 0's stored full name, so both cells of a row get the same fill.
        const QString name = index.siblingAtColumn(0).data(Qt::UserRole).toString();
        const int kind = GetEventKind(name.toStdString());
        p->fillRect(option.rect, RowFill(kind, option.state & QStyle::State_Selected));
        p->setPen(QColor(136, 136, 136));
        // Shrunk by one pixel so that the frame's right and bottom edges stay inside the cell.
        p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        DrawFocusFrame(p, option);
        p->setPen(Qt::black);
        const QRect text = option.rect.adjusted(3, 0, -3, 0);
        p->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // Every row is 20 pixels high, in keeping with setUniformRowHeights.
        return {QStyledItemDelegate::sizeHint(o, i).width(), 20};
    }
};

}  // namespace

CFileListCtrl::CFileListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeader(new CFileListHeaderCtrl(this));
    setColumnCount(2);
    setRootIsDecorated(false);
    setItemDelegate(new RowDelegate(this));
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    Retranslate();
}

void CFileListCtrl::Retranslate() {
    setHeaderLabels({UiText(23), UiText(31)});  // "ファイルNo.", "録画トリガー"
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        item->setText(1, QString::fromStdString(
                             GetEventLabel(item->data(0, Qt::UserRole).toString().toStdString())));
    }
}

void CFileListCtrl::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        Retranslate();
    }
    QTreeWidget::changeEvent(e);
}

void CFileListCtrl::Fill(const RecordingList& rows) {
    clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& name = rows[i].Name;
        auto* item = new QTreeWidgetItem(this);
        // A name without a dot gives npos, so substr keeps all of it; "clip.mp4" shows as "clip".
        item->setText(0, QString::fromStdString(name.substr(0, name.find('.'))));
        item->setData(0, Qt::UserRole, QString::fromStdString(name));
        // The index points into `rows` as passed, so callers must read it against that same list.
        item->setData(0, kRecordingRole, static_cast<int>(i));
    }
    Retranslate();
}

}  // namespace tavrilo
