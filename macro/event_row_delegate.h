#pragma once
// How a row of the event list is drawn: number, device and action pictures and the text,
// in the columns the skin's markers give.
#include <QStyledItemDelegate>
#include <array>

namespace macropage {

// The item data role that holds a row's tag (event word << 16 | row kind).
inline constexpr int kRowTagRole = Qt::UserRole + 1;

class EventRowDelegate : public QStyledItemDelegate {
public:
    EventRowDelegate(QObject* parent, std::array<QRect, 4> columns, int rowHeight)
        : QStyledItemDelegate(parent), columns_(columns), rowHeight_(rowHeight) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(columns_[3].right(), rowHeight_);
    }
    void paint(QPainter* g, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    std::array<QRect, 4> columns_;
    int rowHeight_;
};

}  // namespace macropage
