#pragma once

#include "TUserListModel.h"

#include <QListView>

class TAvatars;
class TLanguage;
class TUserDelegate;

// The user list: one 39-pixel row per user present, in roster order.
class TUserListView : public QListView
{
    Q_OBJECT
public:
    TUserListView(const TLanguage& language, const TAvatars& avatars, QWidget* parent = nullptr);

    // A whole roster, sharing its entries; the rows outlive its next frame. The previously selected
    // user stays selected when still present, otherwise the first row is. With more rows than
    // before it emits Entered and gives true; a caller whose notifications may throw can use the
    // result instead of the signal.
    bool ShowRoster(const TUsers& roster);
    // One user's change repaints that row only; the selected row stays where it was.
    void ChangeUserInfo(const QString& id, const QString& avatar, const QString& nick);
    void ChangeUserStatus(const QString& id, TUserStatus status);
    void Clear();

    void SetSelectedColor(const QColor& color);
    int SelectedIndex() const;
    void SelectIndex(int row);
    // Null with no row selected.
    const TUserRow* SelectedUser() const;
    // The row above or below, within the list; down with nothing selected selects the first.
    void SelectPrevious();
    void SelectNext();

    // The input text after a double click on nick: "nick: " before what was typed.
    static QString AddressedText(const QString& nick, const QString& text);

    TUserListModel& Model() { return FModel; }
    TUserDelegate& Delegate() { return *FDelegate; }

signals:
    void Entered();
    void NickChosen(const QString& nick);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    TUserListModel FModel;
    TUserDelegate* FDelegate;
};
