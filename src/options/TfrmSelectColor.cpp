/*
 * Lets the user pick a colour by pressing or dragging the mouse over one of two pictures, with the
 * new colour shown above the old one. WirePicture routes the mouse signals of both pictures to the
 * same three handlers, which share FTracking and write the colour under the pointer to
 * pnlNewColor. The old swatch is changed by the caller alone, so it can serve as the way back.
 */
#include "TfrmSelectColor.h"

#include "ColorPictures.h"
#include "DialogPlacement.h"
#include "TColorPicture.h"
#include "TColorSwatch.h"
#include "TWindowServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectColor::TfrmSelectColor(const TWindowServices& services, QWidget* owner)
    : QDialog(owner), imgPalette(new TColorPicture(MakePaletteImage(), this)),
      imgBlack(new TColorPicture(MakeGreyImage(), this)), pnlNewColor(new TColorSwatch(this)),
      pnlOldColor(new TColorSwatch(this)), btnOK(new QPushButton(this)), btnCancel(new QPushButton(this))
{
    auto* pictures = new QVBoxLayout;
    pictures->setSpacing(0);
    pictures->addWidget(imgPalette);
    pictures->addWidget(imgBlack);
    auto* swatches = new QVBoxLayout;
    swatches->setSpacing(0);
    swatches->addWidget(pnlNewColor);
    swatches->addWidget(pnlOldColor);
    pnlNewColor->setMinimumWidth(64);
    pnlNewColor->setCursor(Qt::ArrowCursor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* grid = new QGridLayout(this);
    grid->addLayout(pictures, 0, 0);
    grid->addLayout(swatches, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);

    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pnlOldColor, &TColorSwatch::Clicked, this, &TfrmSelectColor::pnlOldColorClick);
    WirePicture(imgPalette);
    WirePicture(imgBlack);
    FormCreate(services);
    MakeFixedDialog(this);
}

void TfrmSelectColor::FormCreate(const TWindowServices& services)
{
    btnOK->setText(services.GetText(QStringLiteral("sysbut_ok")));
    btnCancel->setText(services.GetText(QStringLiteral("sysbut_cancel")));
    setWindowTitle(services.GetText(QStringLiteral("wndsc_caption")));
    FTracking = false;
}

void TfrmSelectColor::WirePicture(TColorPicture* picture)
{
    // The lambdas carry the picture along, so one set of handlers serves both. The pictures are
    // children of this dialog and live as long as the connections need them.
    connect(picture, &TColorPicture::MouseDown, this,
            [this, picture](QPoint p) { PictureMouseDown(picture, p); });
    connect(picture, &TColorPicture::MouseMove, this,
            [this, picture](QPoint p) { PictureMouseMove(picture, p); });
    connect(picture, &TColorPicture::MouseUp, this, [this, picture](QPoint) { PictureMouseUp(picture); });
}

void TfrmSelectColor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
}

void TfrmSelectColor::PictureMouseDown(TColorPicture* picture, QPoint point)
{
    // Tracking has to be on before PictureMouseMove is called, as that ignores points otherwise.
    // This is how a plain click without any movement picks a colour.
    FTracking = true;
    picture->Confine();
    PictureMouseMove(picture, point);
}

void TfrmSelectColor::PictureMouseMove(TColorPicture* picture, QPoint point)
{
    // Moving over a picture with no button pressed leaves the new colour as it is.
    if (FTracking)
        pnlNewColor->SetColor(picture->ColorAt(point));
}

void TfrmSelectColor::PictureMouseUp(TColorPicture* picture)
{
    FTracking = false;
    // Undoes the Confine of the press, so the two calls must stay paired.
    picture->Release();
}

void TfrmSelectColor::pnlOldColorClick()
{
    // Takes back the choice without closing the dialog.
    pnlNewColor->SetColor(pnlOldColor->Color());
}
