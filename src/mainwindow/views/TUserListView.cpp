/*
 * Shows the roster as a single-selection list and owns both the model and the delegate that paints
 * it. Changes go into the model, whose signals bring the repaint; a new roster resets it, so
 * ShowRoster carries the selection over by Id. The selected row is read from the selection model
 * each time and stored nowhere else.
 */
#include "TUserListView.h"

#include "TUserDelegate.h"

#include <QMouseEvent>

TUserListView::TUserListView(const TLanguage& language, const TAvatars& avatars, QWidget* parent)
    : QListView(parent), FDelegate(new TUserDelegate(language, avatars, this))
{
    setModel(&FModel);
    setItemDelegate(FDelegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setCursor(Qt::PointingHandCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    setPalette(colours);
    // The list starts disabled and takes no mouse or key input until it is enabled.
    setEnabled(false);
}

bool TUserListView::ShowRoster(const TUsers& roster)
{
    const int oldCount = FModel.rowCount();
    const TUserRow* selected = SelectedUser();
    // The Id is copied because the pointer leads into the old table, which SetUsers lets go of and
    // which may then be freed.
    const QString selectedId = selected ? selected->Id : QString();
    const bool hadSelection = selected != nullptr;
    FModel.SetUsers(roster);
    const int kept = hadSelection ? FModel.FindById(selectedId) : -1;
    // With an empty roster row 0 is out of range, and SelectIndex clears the selection instead.
    SelectIndex(kept >= 0 ? kept : 0);
    const bool grew = FModel.rowCount() > oldCount;
    if (grew)
        emit Entered();
    return grew;
}

void TUserListView::ChangeUserInfo(const QString& id, const QString& avatar, const QString& nick)
{
    FModel.ChangeUserInfo(id, avatar, nick);
}

void TUserListView::ChangeUserStatus(const QString& id, TUserStatus status)
{
    FModel.ChangeUserStatus(id, status);
}

void TUserListView::Clear()
{
    FModel.Clear();
}

void TUserListView::SetSelectedColor(const QColor& color)
{
    FDelegate->SetSelectedColor(color);
    // Changing the delegate's colour triggers no repaint by itself.
    viewport()->update();
}

int TUserListView::SelectedIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TUserListView::SelectIndex(int row)
{
    if (row < 0 || row >= FModel.rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    setCurrentIndex(FModel.index(row));
}

const TUserRow* TUserListView::SelectedUser() const
{
    const int row = SelectedIndex();
    // The pointer leads into the model's current table; do not keep it across ShowRoster or Clear,
    // which replace that table.
    return row < 0 ? nullptr : &FModel.Row(row);
}

void TUserListView::SelectPrevious()
{
    const int row = SelectedIndex();
    if (row > 0)
        SelectIndex(row - 1);
}

void TUserListView::SelectNext()
{
    const int row = SelectedIndex();
    // With nothing selected row is -1, so a list of 3 passes (-1 < 2) and row 0 is selected; an
    // empty list fails (-1 < -1).
    if (row < FModel.rowCount() - 1)
        SelectIndex(row + 1);
}

QString TUserListView::AddressedText(const QString& nick, const QString& text)
{
    return nick + QStringLiteral(": ") + text;
}

// QListView lays out every row again for any changed row, which made one user's new state cost as
// much as the whole roster; rows are all of one size here, so repainting the row is enough.
void TUserListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles)
{
    if (topLeft == bottomRight && topLeft.isValid()) {
        update(topLeft);
        return;
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

void TUserListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (const TUserRow* user = SelectedUser())
        emit NickChosen(user->Nick);
}
