#pragma once

#include "TCustomImgButton.h"

#include <QImage>
#include <QPixmap>

// The picture button the main window creates: the strip is copied in from the skin's bitmap.
class TImgButton : public TCustomImgButton
{
    Q_OBJECT

public:
    explicit TImgButton(QWidget* owner = nullptr);

    const QImage& Glyph() const { return GlyphImage(); }
    void SetGlyph(const QImage& strip) { LoadGlyph(strip); }
    void SetGlyph(const QPixmap& strip) { LoadGlyph(strip.toImage()); }
};
