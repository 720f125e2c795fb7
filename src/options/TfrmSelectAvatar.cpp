/*
 * Shows the gallery's avatars as a sorted grid of icons and reports the caption of the chosen one.
 * The constructor builds the controls, while the avatars are loaded by FormActivate at the first
 * show, so the caller has to set CurrentAvatar before that. OK or a double click accepts the
 * dialog, after which SelectedAvatar reads the selection.
 */
#include "TfrmSelectAvatar.h"

#include "DialogPlacement.h"
#include "TGalleryHost.h"
#include "TWindowServices.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAvatarSize = 38;

// Rows sort by caption with letter case ignored, so "Zebra" does not sort before "ant".
class TCaptionItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        const int order = text().compare(other.text(), Qt::CaseInsensitive);
        // Captions that differ only in case are ordered by the exact comparison, so "Ant" comes
        // before "ant" and the order stays the same on each run.
        return order != 0 ? order < 0 : text() < other.text();
    }
};

} // namespace

TfrmSelectAvatar::TfrmSelectAvatar(const TWindowServices& services, const TGalleryHost& gallery,
                                   QWidget* owner)
    : QDialog(owner), lvAvatars(new QListWidget(this)), btnOK(new QPushButton(this)),
      btnCancel(new QPushButton(this)), FServices(services), FGallery(gallery)
{
    // CustomizeWindowHint switches off the default title bar hints, so the ones wanted are named
    // again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lvAvatars->setViewMode(QListView::IconMode);
    lvAvatars->setIconSize(QSize(kAvatarSize, kAvatarSize));
    lvAvatars->setResizeMode(QListView::Adjust);
    lvAvatars->setMovement(QListView::Static);
    lvAvatars->setSelectionMode(QAbstractItemView::SingleSelection);
    lvAvatars->setSortingEnabled(true);
    lvAvatars->setCursor(Qt::PointingHandCursor);
    btnOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvAvatars);
    layout->addLayout(buttons);
    setFixedSize(420, 320);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvAvatars, &QListWidget::itemDoubleClicked, this, &TfrmSelectAvatar::lvAvatarsDblClick);
    FormCreate();
}

void TfrmSelectAvatar::FormCreate()
{
    btnOK->setText(FServices.GetText(QStringLiteral("sysbut_ok")));
    btnCancel->setText(FServices.GetText(QStringLiteral("sysbut_cancel")));
    setWindowTitle(FServices.GetText(QStringLiteral("wndsa_caption")));
}

void TfrmSelectAvatar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; without the flag each show would add the
    // whole gallery once more.
    if (!FActivated) {
        FActivated = true;
        CenterOnScreen(this);
        FormActivate();
    }
}

void TfrmSelectAvatar::FormActivate()
{
    const QStringList names = FGallery.AvatarNames();
    for (int i = 0; i < names.size(); ++i) {
        // The index i counts in the gallery's order. It can't serve as a row number, because
        // sorting places each item by its caption as it is added.
        auto* item = new TCaptionItem(QIcon(QPixmap::fromImage(FGallery.AvatarImage(i))), names[i]);
        lvAvatars->addItem(item);
        // The match is exact, including case. If no name matches, nothing is preselected.
        if (names[i] == CurrentAvatar) {
            lvAvatars->setCurrentItem(item);
            lvAvatars->scrollToItem(item);
        }
    }
    lvAvatars->setFocus();
    // Sorting moves rows after they are added, so the preselected one is brought into view again.
    if (QListWidgetItem* current = lvAvatars->currentItem())
        lvAvatars->scrollToItem(current);
}

QString TfrmSelectAvatar::SelectedAvatar() const
{
    // Qt can have a current item that is not selected, for instance after the list takes the
    // focus, so the selection is asked and not the current item.
    const QList<QListWidgetItem*> selected = lvAvatars->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TfrmSelectAvatar::lvAvatarsDblClick()
{
    btnOK->click();
}
