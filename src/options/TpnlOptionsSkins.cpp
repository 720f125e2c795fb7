// The skins, plugins and about pages; the online page stays empty.
#include "TOptions.h"
#include "TScrollingCredits.h"
#include "TpnlOptions.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Width and height of the preview label in pixels; a larger picture loses its right and bottom
// parts.
constexpr int kPreviewSize = 200;

// The credits: title, maker, author, web and mail, testers, and thanks to the tools used.
constexpr std::array<const char*, 19> kCredits = {
    "Quillo 2000 beta 3 (05.04.2000)",
    "(c) 2000 The Quillo 2000 team",
    "Design and code: quillo-dev",
    "https://quillo2000.example.org",
    "team@quillo2000.example.org",
    "",
    "Beta testers:",
    "lamplighter",
    "norwind",
    "pixelcat",
    "sandpiper",
    "tuesday",
    "zero_kelvin",
    "",
    "Special thanks to:",
    "The Qt Project for Qt 6.4 and Kitware for CMake 3.25",
    "the libzip 1.7, Asio 1.22 and GoogleTest 1.12 authors",
    "the Debian project for Debian 12",
    "ImageMagick Studio for ImageMagick 6.9",
};

} // namespace

// The rows are added in the order of FSkins, which lets the handlers use the row number as an
// index into it.
void TpnlOptions::BuildSkinsPage()
{
    QWidget* page = Page(4);
    lbSkinList = new QListWidget(page);
    lbSkinList->setGeometry(8, 8, 110, 200);
    FServices.UseCursor(lbSkinList, Qt::PointingHandCursor);
    FSkins = FGallery.ListSkins();
    for (const TSkinChoice& skin : FSkins)
        lbSkinList->addItem(skin.DisplayName);

    // The store holds a package file while the list shows display names, so the stored value is
    // translated before the search, which ignores case.
    const QString current = FGallery.SkinDisplayName(Value("Skins|Skin"));
    const QList<QListWidgetItem*> rows =
        current.isEmpty() ? QList<QListWidgetItem*>{} : lbSkinList->findItems(current, Qt::MatchFixedString);
    // With no match the row is -1: nothing is selected, the name label stays empty and the preview
    // is cleared.
    lbSkinList->setCurrentRow(rows.isEmpty() ? -1 : lbSkinList->row(rows.first()));
    connect(lbSkinList, &QListWidget::currentRowChanged, this, &TpnlOptions::lbSkinListClick);

    btnSetSkin = AddButton(page, Text("optskn_set"), 126, 8, 80);
    connect(btnSetSkin, &QPushButton::clicked, this, &TpnlOptions::btnSetSkinClick);
    imgSkin = new QLabel(page);
    imgSkin->setGeometry(126, 40, kPreviewSize, kPreviewSize);
    imgSkin->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l14 = new QLabel(page);
    l14->setGeometry(214, 12, 160, 16);
    l14->setText(lbSkinList->currentItem() ? lbSkinList->currentItem()->text() : QString());
    // Called by hand because the row was set before the signal was connected, when imgSkin did not
    // exist yet.
    lbSkinListClick();
}

// The preview shows at its own size from the top-left corner, cut at the picture's edges.
void TpnlOptions::lbSkinListClick()
{
    const int row = lbSkinList->currentRow();
    // A list without a selection reports row -1, which must not reach the index below.
    if (row < 0 || row >= static_cast<int>(FSkins.size())) {
        imgSkin->clear();
        return;
    }
    imgSkin->setPixmap(QPixmap::fromImage(FSkins[static_cast<std::size_t>(row)].Preview));
}

// Selecting a row only changes the preview; this button makes the choice, so l14 keeps naming the
// skin last set. The flag compares with FOldSkin: going from one skin to another and back again
// leaves it false.
void TpnlOptions::btnSetSkinClick()
{
    const int row = lbSkinList->currentRow();
    if (row < 0 || row >= static_cast<int>(FSkins.size()))
        return;
    Store("Skins|Skin", FSkins[static_cast<std::size_t>(row)].PackageFile);
    FNewSkin = Value("Skins|Skin") != FOldSkin;
    l14->setText(lbSkinList->currentItem()->text());
}

void TpnlOptions::BuildPluginsPage()
{
    QWidget* page = Page(5);
    lbPluginList = new QListWidget(page);
    lbPluginList->setGeometry(8, 8, 110, 200);
    lbPluginList->setEnabled(false);
    FServices.UseCursor(lbPluginList, Qt::PointingHandCursor);
    btnPluginOption = AddButton(page, Text("optpgi_options"), 126, 8, 80);
    btnPluginOption->setEnabled(false);
}

void TpnlOptions::BuildAboutPage()
{
    spAbout = new TScrollingCredits(Page(7));
    spAbout->setGeometry(8, 8, 400, 210);
    FServices.UseCursor(spAbout, Qt::ArrowCursor);
    spAbout->SetCycled(true);
    QStringList lines;
    // Latin-1 turns each byte into one character, so credit lines should stay plain ASCII; an
    // accented letter saved as UTF-8 would show as two characters.
    for (const char* line : kCredits)
        lines << QString::fromLatin1(line);
    spAbout->SetLines(lines);
    spAbout->SetActive(true);
}
