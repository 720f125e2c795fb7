#pragma once

#include <QDialog>

class QPushButton;
class TColorPicture;
class TColorSwatch;
class TWindowServices;

// Picks a colour by pointing into the colour field or the grey strip; the caller sets both swatches
// before showing it and reads pnlNewColor after OK.
class TfrmSelectColor : public QDialog
{
    Q_OBJECT

public:
    TfrmSelectColor(const TWindowServices& services, QWidget* owner);

    TColorPicture* imgPalette;
    TColorPicture* imgBlack;
    TColorSwatch* pnlNewColor;
    TColorSwatch* pnlOldColor;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    bool Tracking() const { return FTracking; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const TWindowServices& services);
    void WirePicture(TColorPicture* picture);
    void PictureMouseDown(TColorPicture* picture, QPoint point);
    void PictureMouseMove(TColorPicture* picture, QPoint point);
    void PictureMouseUp(TColorPicture* picture);
    void pnlOldColorClick();

    bool FTracking = false;
};
