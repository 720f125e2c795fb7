#pragma once

#include "TFontSpec.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TColorSwatch;
class TWindowServices;
class TSizeEdit;

// Edits one chat font: typeface, size, four styles and colour, with a live sample. The font being
// edited is the sample's own font and text colour; there is no other copy.
class TfrmSelectFont : public QDialog
{
    Q_OBJECT

public:
    TfrmSelectFont(const TWindowServices& services, QWidget* owner);

    void LoadFont(const TFontSpec& font);
    TFontSpec SelectedFont() const;

    QToolButton* sbBold;
    QToolButton* sbItalic;
    QToolButton* sbUnderLine;
    QToolButton* sbStrikeOut;
    QListWidget* lbFonts;
    QPushButton* btnCancel;
    QPushButton* btnOK;
    TSizeEdit* seSize;
    TColorSwatch* pnlColor;
    QLabel* stABC;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* MakeToggle(const QString& caption, void (QFont::*setStyle)(bool));
    void BuildLayout();
    void FormCreate();
    void FillFontList();
    void SetSampleFont(const QFont& font);
    void SetSampleColor(const QColor& color);
    void lbFontsClick();
    void seSizeChange(int size);
    void pnlColorClick();

    const TWindowServices& FServices;
};
