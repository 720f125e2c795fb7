/*
 * Paints each row of the user list straight from the model's entry: black ground, three lines of
 * text, the avatar, then the focus frame on top. Captions are looked up in the language object at
 * every paint, while the fonts are built once in the constructor. The language and avatar objects
 * are held by reference, so they must outlive the delegate.
 */
#include "TUserDelegate.h"

#include "TAvatars.h"
#include "TLanguage.h"
#include "TUserListModel.h"

#include <QPainter>

namespace {

const QColor kNickColour(255, 255, 0);

QFont MakeFont(const QString& family, int points, bool bold)
{
    QFont font(family);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Text written at (x, y) with its top there, as the original drew it.
void WriteAt(QPainter& painter, const QRect& row, int x, int y, const QString& text)
{
    // QRect's right() and bottom() are inclusive, hence the + 1: a 39-pixel row at top 0 has
    // bottom 38, so text at y 28 gets 38 - 28 + 1 = 11 pixels.
    painter.drawText(QRect(x, y, row.right() - x + 1, row.bottom() - y + 1),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

} // namespace

TUserDelegate::TUserDelegate(const TLanguage& language, const TAvatars& avatars, QObject* parent)
    : QStyledItemDelegate(parent), FLanguage(language), FAvatars(avatars), FSelectedColor(kNickColour),
      FNickFont(MakeFont(QStringLiteral("MS Sans Serif"), 10, true)),
      FUsr2Font(MakeFont(QStringLiteral("MS Sans Serif"), 8, false)),
      FStatusFont(MakeFont(QStringLiteral("Small Fonts"), 7, false))
{
}

QSize TUserDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kUserRowHeight};
}

QString TUserDelegate::StatusText(int status) const
{
    // The table has 7 keys, so 0 to 6 pass; -1 or 7 gives an empty text instead of reading outside
    // it.
    if (status < 0 || status >= int(kStatusKeys.size()))
        return {};
    return FLanguage.GetText(QString::fromLatin1(kStatusKeys[status]));
}

void TUserDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    // The cast gives null for any other model, a proxy included, and the row is then left
    // unpainted.
    const auto* model = qobject_cast<const TUserListModel*>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const TUserRow& user = model->Row(index.row());
    const QRect& r = option.rect;
    const int left = r.left() + kUserTextLeft;
    painter->save();
    painter->fillRect(r, Qt::black);
    const bool marked = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    painter->setFont(FNickFont);
    painter->setPen(marked ? FSelectedColor : kNickColour);
    WriteAt(*painter, r, left, r.top(), user.Nick);
    painter->setFont(FUsr2Font);
    painter->setPen(Qt::white);
    WriteAt(*painter, r, left, r.top() + kUsr2Top, FLanguage.GetText(QStringLiteral("usr_2")));
    painter->setFont(FStatusFont);
    WriteAt(*painter, r, left, r.top() + kStatusTop, StatusText(user.Status));
    FAvatars.Draw(*painter, r.left(), r.top(), user.Avatar);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A 1-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // shrunk by one to stay inside the row.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
