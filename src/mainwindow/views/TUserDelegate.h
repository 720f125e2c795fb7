#pragma once

#include "Types.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <array>
#include <string_view>

class TAvatars;
class TLanguage;

inline constexpr int kUserRowHeight = 39;
inline constexpr int kUserTextLeft = 40;
inline constexpr int kUsr2Top = 16;
inline constexpr int kStatusTop = 28;

// Language key of each TUserStatus, by value.
inline constexpr std::array<std::string_view, 7> kStatusKeys = {
    "sts_normal", "sts_grayed", "sts_away", "sts_na", "sts_dnd", "sts_private", "sts_sleep",
};

// Draws a TUserListModel row: avatar at the left; nick, "usr_2" and the state words beside it.
class TUserDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TUserDelegate(const TLanguage& language, const TAvatars& avatars, QObject* parent = nullptr);

    void SetSelectedColor(const QColor& color) { FSelectedColor = color; }
    const QColor& SelectedColor() const { return FSelectedColor; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    const QFont& NickFont() const { return FNickFont; }
    const QFont& Usr2Font() const { return FUsr2Font; }
    const QFont& StatusFont() const { return FStatusFont; }
    // Empty for a value outside the table.
    QString StatusText(int status) const;

private:
    const TLanguage& FLanguage;
    const TAvatars& FAvatars;
    QColor FSelectedColor;
    QFont FNickFont;
    QFont FUsr2Font;
    QFont FStatusFont;
};
