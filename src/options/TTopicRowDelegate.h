#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Paints the topic rows in the skin's colours: the panel background, the selected colour for the
// selected or focused row, the text colour otherwise; every row exactly one font height high.
class TTopicRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TTopicRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    void SetLook(const QColor& text, const QColor& selected, const QColor& back, int itemHeight);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int Gap() const;

    QColor FTextColor = Qt::white;
    QColor FSelColor = Qt::yellow;
    QColor FBackColor = Qt::black;
    int FItemHeight = 10;
};
