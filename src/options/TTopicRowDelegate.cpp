/*
 * Measures and paints list rows from the colours and font height that SetLook stores. Both
 * sizeHint and paint take their spacing from Gap, so the extra row height and the text's shift
 * downwards stay matched.
 */
#include "TTopicRowDelegate.h"

#include <QPainter>

#include <algorithm>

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
    // Half the gap goes above the text and the rest stays below it.
    painter->drawText(option.rect.adjusted(0, Gap() / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data().toString());
    painter->restore();
}

QSize TTopicRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The skin's font height alone lets the glyphs of one row touch the next.
    return {option.rect.width(), std::max(FItemHeight, option.fontMetrics.height()) + Gap()};
}

int TTopicRowDelegate::Gap() const
{
    // A font height of 10 gives 4, since 10 / 3 is 3; a height of 24 gives 8.
    return std::max(4, FItemHeight / 3);
}
