#include "TTopicRowDelegate.h"

#include <QPainter>

void TTopicRowDelegate::SetLook(const QColor& text, const QColor& selected, const QColor& back,
                                int itemHeight)
{
    FTextColor = text;
    FSelColor = selected;
    FBackColor = back;
    FItemHeight = itemHeight;
}

void TTopicRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    painter->save();
    painter->fillRect(option.rect, FBackColor);
    const bool marked = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    painter->setPen(marked ? FSelColor : FTextColor);
    painter->setFont(option.font);
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    painter->restore();
}

QSize TTopicRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), FItemHeight};
}
